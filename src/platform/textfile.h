#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Plain text files of the program folder, read line by line.
//
// A line ends at CR LF or at a lone CR; the line end is not part of the line,
// and a lone LF is an ordinary character of its line. A last line without a
// line end counts too; an empty file has no lines. Text that is valid UTF-8 is
// read as UTF-8, anything else as Windows-1252, the 8-bit code page these
// files were first written in. UTF-8 text cut off inside its last character
// is read as UTF-8, with U+FFFD for that character.
QStringList textLines(const QByteArray &bytes);

// The lines of the file, or nothing when it cannot be read or is no regular
// file (a folder, a named pipe, a device).
std::optional<QStringList> readTextLines(const QString &path);
