#pragma once

#include <QPlainTextEdit>

// The multi-line, locked text box of the two text viewers: the user can
// scroll, select and copy but not change the text; long lines wrap and only
// the vertical scroll bar shows.
//
// text() is exactly what setText() or loadTextFile() put in, CR LF line ends
// and lone LF characters included. Each CR LF starts a new paragraph on
// screen; a lone LF breaks the line inside its paragraph.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    // The viewers' text loader: the box's text becomes the file's lines, each
    // followed by CR LF, so a reload replaces the text instead of adding to
    // it. A file that cannot be read leaves a short note that names it.
    void loadTextFile(const QString &path);
};
