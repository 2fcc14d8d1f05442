/*
 * Keeps line ends in two forms: Qt's paragraph and line separators inside the document, CR LF and
 * lone LF for callers. loadTextFile() builds CR LF text for setText(), which converts and splits
 * it; text() converts back.
 */
#include "textbox.h"

#include "platform/textfile.h"

#include <QDir>

namespace {

// The text with a paragraph break wherever a paragraph would grow past
// LongestParagraph characters; a surrogate pair stays whole.
QString withBoundedParagraphs(const QString &text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / TextBox::LongestParagraph);
    qsizetype paragraphStart = 0;
    for (const QChar c : text) {
        // A high surrogate counts for two, so a break falls before the pair: after 4095
        // characters, 4095 + 2 > 4096 starts a new paragraph.
        const qsizetype width = c.isHighSurrogate() ? 2 : 1;
        // A separator ends the paragraph itself, so one right after 4096 characters adds no extra
        // empty paragraph.
        if (c != QChar::ParagraphSeparator &&
            shown.size() - paragraphStart + width > TextBox::LongestParagraph) {
            shown += QChar(QChar::ParagraphSeparator);
            paragraphStart = shown.size();
        }
        shown += c;
        if (c == QChar::ParagraphSeparator)
            paragraphStart = shown.size();
    }
    return shown;
}

} // namespace

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString TextBox::text() const
{
    // toPlainText() would turn both separators into the same LF.
    QString text = document()->toRawText();
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TextBox::setText(const QString &text)
{
    QString shown = text;
    // CR LF goes first; otherwise the next replacement would take its LF and leave a stray CR.
    shown.replace(QStringLiteral("\r\n"), QChar(QChar::ParagraphSeparator));
    shown.replace(u'\n', QChar::LineSeparator);
    setPlainText(withBoundedParagraphs(shown));
}

void TextBox::loadTextFile(const QString &path)
{
    bool cut = false;
    const std::optional<QStringList> lines = readTextLines(path, &cut);
    if (!lines) {
        setText(QStringLiteral("Could not read \"%1\".").arg(QDir::toNativeSeparators(path)));
        return;
    }
    QString text;
    for (const QString &line : lines->first(std::min<qsizetype>(lines->size(), MostLines)))
        text += line + QStringLiteral("\r\n");
    if (cut || lines->size() > MostLines)
        text += QStringLiteral("… (the file is longer; only its beginning is shown)\r\n");
    setText(text);
}
