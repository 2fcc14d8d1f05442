// The line splitter of the text files, over arbitrary bytes, and the file
// reader over the same bytes in a real file.

#include "fuzzcheck.h"
#include "platform/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace {

// The line rule told another way: CR LF is one line end like a lone CR, the
// text is cut at every line end, and a line end at the very end starts no
// further line.
QStringList splitAtLineEnds(QString text)
{
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QStringList lines = text.split(u'\r');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isWindows1252Only(char16_t latin1)
{
    // The bytes where Windows-1252 and Latin-1 part ways.
    return latin1 >= 0x80 && latin1 < 0xa0;
}

// The text of bytes that are valid UTF-8. QString::fromUtf8 drops a
// byte-order mark at the start, as a reader should, and turns whatever is no
// UTF-8 into replacement characters, which then do not encode back.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != (bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes))
        return std::nullopt;
    return text;
}

// Read as Windows-1252: one character per byte, Latin-1 wherever the two agree.
bool readAsCodePage(const QByteArray &bytes, const QStringList &lines)
{
    const QStringList expected = splitAtLineEnds(QString::fromLatin1(bytes));
    if (lines.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() != expected[i].size())
            return false;
        for (qsizetype k = 0; k < lines[i].size(); ++k) {
            const char16_t latin1 = expected[i][k].unicode();
            if (lines[i][k] != latin1 && !isWindows1252Only(latin1))
                return false;
        }
    }
    return true;
}

// Read as UTF-8 cut off inside its last character: the bytes before the cut
// are UTF-8, the cut one, begun by a lead byte, becomes U+FFFD.
bool readAsCutUtf8(const QByteArray &bytes, const QStringList &lines)
{
    for (qsizetype cut = 1; cut <= 3 && cut <= bytes.size(); ++cut) {
        if (uchar(bytes[bytes.size() - cut]) < 0xc2)
            continue;
        const std::optional<QString> text = utf8Text(bytes.chopped(cut));
        if (text && lines == splitAtLineEnds(*text + QChar(QChar::ReplacementCharacter)))
            return true;
    }
    return false;
}

void checkLines(const QByteArray &bytes, const QStringList &lines)
{
    const auto shown = [&] {
        return quoted(QString::fromLatin1(bytes)) + QStringLiteral(" -> ") + quoted(lines);
    };
    for (const QString &line : lines)
        FUZZ_CHECK(!line.contains(u'\r'), shown());
    const qsizetype lineEnds = bytes.count('\r');
    FUZZ_CHECK(lines.size() == lineEnds || lines.size() == lineEnds + 1, shown());

    if (const std::optional<QString> text = utf8Text(bytes)) {
        FUZZ_CHECK(lines == splitAtLineEnds(*text), shown());
        return;
    }
    // Whether a cut character makes the rest UTF-8 is the reader's guess;
    // either reading must be exact.
    FUZZ_CHECK(readAsCodePage(bytes, lines) || readAsCutUtf8(bytes, lines), shown());
}

// The folder of the input file, removed when the process ends.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const QStringList lines = textLines(bytes);
    checkLines(bytes, lines);

    const QString path = folder().filePath(QStringLiteral("input.txt"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(bytes) == bytes.size(),
               path);
    file.close();
    const std::optional<QStringList> read = readTextLines(path);
    FUZZ_CHECK(read && *read == lines, quoted(QString::fromLatin1(bytes)));
    return 0;
}
