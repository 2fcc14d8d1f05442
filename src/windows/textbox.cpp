#include "textbox.h"

#include "platform/textfile.h"

#include <QDir>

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
    QString text = document()->toRawText();
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TextBox::setText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QChar(QChar::ParagraphSeparator));
    shown.replace(u'\n', QChar::LineSeparator);
    setPlainText(shown);
}

void TextBox::loadTextFile(const QString &path)
{
    const std::optional<QStringList> lines = readTextLines(path);
    if (!lines) {
        setText(QStringLiteral("Could not read \"%1\".").arg(QDir::toNativeSeparators(path)));
        return;
    }
    QString text;
    for (const QString &line : *lines)
        text += line + QStringLiteral("\r\n");
    setText(text);
}
