#include "textfile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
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

std::optional<QStringList> readTextLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return textLines(bytes);
}
