#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>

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
    // Everything besides the text that the picture depends on.
    struct Look
    {
        QSize size;
        qreal pixelRatio = 0;
        bool enabled = false;
        qint64 palette = 0;
        QFont font;
        Qt::Alignment alignment;
        int indent = 0;
        int margin = 0;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        const QStyle *style = nullptr;

        bool operator==(const Look &) const = default;
    };

    Look currentLook() const;
    QPixmap draw();
    QRect textRect(Qt::LayoutDirection direction) const;

    Look keptLook;
    QHash<QString, QPixmap> kept; // by text, all drawn with keptLook
};
