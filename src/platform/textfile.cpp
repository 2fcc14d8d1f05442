#include "textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace {

// How many bytes at the end begin a UTF-8 character that they do not finish:
// the lead byte and fewer continuation bytes than it announces. 0 when the
// text does not end that way.
qsizetype unfinishedUtf8Tail(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const uchar c = uchar(bytes[bytes.size() - back]);
        if ((c & 0xc0) == 0x80)
            continue;
        const qsizetype length = c >= 0xc2 && c <= 0xdf   ? 2
                                 : c >= 0xe0 && c <= 0xef ? 3
                                 : c >= 0xf0 && c <= 0xf4 ? 4
                                                          : 0;
        return length > back ? back : 0;
    }
    return 0;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString decodeText(const QByteArray &bytes)
{
    if (std::optional<QString> text = decodeUtf8(bytes))
        return *text;
    // A UTF-8 file cut off in its last character (a copy or a write that
    // did not finish) is still UTF-8, if anything before the cut shows it;
    // the cut character is marked. Plain ASCII with one 8-bit letter at the
    // end is the code page's.
    if (const qsizetype tail = unfinishedUtf8Tail(bytes)) {
        const QByteArray whole = bytes.chopped(tail);
        const bool eightBit =
            std::any_of(whole.cbegin(), whole.cend(), [](char c) { return uchar(c) >= 0x80; });
        if (const std::optional<QString> text = decodeUtf8(whole); text && eightBit)
            return *text + QChar(QChar::ReplacementCharacter);
    }
    QStringDecoder codePage("Windows-1252");
    if (codePage.isValid())
        return codePage(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

QStringList textLines(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            line += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lines.append(std::exchange(line, QString()));
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

std::optional<QStringList> readTextLines(const QString &path, bool *cut)
{
    // Only a file: opening a named pipe would wait for a writer, and a
    // device may never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more tells whether the file goes on.
    QByteArray bytes = file.read(TextFileBound + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const bool longer = bytes.size() > TextFileBound;
    if (longer) {
        bytes.truncate(TextFileBound);
        // The bound, not damage, cut that character: it is left out, and the
        // text stays UTF-8 if it is.
        bytes.chop(unfinishedUtf8Tail(bytes));
    }
    if (cut)
        *cut = longer;
    return textLines(bytes);
}
