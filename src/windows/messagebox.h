#pragma once

#include <QString>

// The program's modal message boxes: one OK button, a text and a title.
// A box without a title of its own shows the program's title.
enum class MsgBoxStyle
{
    Plain = 0,    // no icon
    Critical = 16 // the critical (error) icon
};

inline const QString ProgramTitle = QStringLiteral("Vorlent");

// Shows a modal message box and returns when the user has closed it.
void MsgBox(const QString &text, MsgBoxStyle style = MsgBoxStyle::Plain,
            const QString &title = QString());

// True while one of the program's message boxes is open. Hotkeys are ignored
// then, so a held key cannot stack message boxes.
bool messageBoxOpen();

// Where message boxes go. The real one shows a QMessageBox; tests install a
// recording fake that returns at once.
class MessageBoxOutput
{
public:
    virtual ~MessageBoxOutput() = default;
    virtual void show(const QString &text, MsgBoxStyle style, const QString &title) = 0;
};

// Replaces the output for the current thread of control; nullptr restores the
// real one. The caller keeps ownership.
void setMessageBoxOutput(MessageBoxOutput *output);
