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

// The most of a file that readTextLines reads: far more than any text meant
// to be read in a viewer, and little enough to show at once.
constexpr qint64 TextFileBound = 1024 * 1024;

// The lines of the file, or nothing when it cannot be read or is no regular
// file (a folder, a named pipe, a device). Of a file longer than
// TextFileBound, the lines of its first TextFileBound bytes, less a UTF-8
// character that the bound cuts; then `cut`, when given, is set.
std::optional<QStringList> readTextLines(const QString &path, bool *cut = nullptr);
