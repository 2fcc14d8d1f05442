#pragma once

#include <QPlainTextEdit>

// The multi-line, locked text box of the two text viewers: the user can
// scroll, select and copy but not change the text; long lines wrap and only
// the vertical scroll bar shows.
//
// text() is what setText() or loadTextFile() put in, CR LF line ends and
// lone LF characters included. Each CR LF starts a new paragraph on screen; a
// lone LF breaks the line inside its paragraph. A paragraph longer than
// LongestParagraph characters is shown as several, with a CR LF between them
// in text(): the box lays out a paragraph whole, and a run of text without a
// place to break the line takes time that grows with the square of its
// length (one line of 1 MiB took 79 s, one of 4096 characters takes 5 ms).
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype LongestParagraph = 4096;
    // Each paragraph costs about 10 µs to show, so a file of a million empty
    // lines would stand the program still for 10 s.
    static constexpr int MostLines = 20000;

    explicit TextBox(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    // The viewers' text loader: the box's text becomes the file's lines, each
    // followed by CR LF, so a reload replaces the text instead of adding to
    // it. Of a file longer than the reader reads or than MostLines lines, the
    // beginning shows, and a last line says that the file goes on. A file
    // that cannot be read leaves a short note that names it.
    void loadTextFile(const QString &path);
};
