#pragma once

#include <QLabel>

// The main window's countdown: a plain-text label that keeps what it drew
// for each text, since it repaints every second of a match with one of the
// same few texts. A repaint then copies a picture instead of laying out,
// shaping and drawing the text and the frame again. It looks exactly like a
// QLabel with the same properties.
class CountdownLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CountdownLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap drawn();
    QRect textRect(Qt::LayoutDirection direction) const;
};
