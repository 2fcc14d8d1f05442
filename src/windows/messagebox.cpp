/*
 * Routes message boxes to the installed output, or to a Qt box if there is none, and counts those
 * open for messageBoxOpen().
 */
#include "messagebox.h"

#include "platform/programend.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class QtMessageBoxOutput final : public MessageBoxOutput
{
public:
    void show(const QString &text, MsgBoxStyle style, const QString &title) override
    {
        QMessageBox box(style == MsgBoxStyle::Critical ? QMessageBox::Critical
                                                       : QMessageBox::NoIcon,
                        title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        // Runs a nested event loop, so timers and signals are still handled while the caller
        // waits.
        box.exec();
    }
};

MessageBoxOutput *installedOutput = nullptr;
// A count, not a flag, because a second box can open during the first: closing the inner one goes
// from 2 to 1, still open.
int openBoxes = 0;

} // namespace

void MsgBox(const QString &text, MsgBoxStyle style, const QString &title)
{
    // Code still unwinding after the end shows nothing more.
    if (programHasEnded())
        return;
    static QtMessageBoxOutput realOutput;
    MessageBoxOutput &output = installedOutput ? *installedOutput : realOutput;
    ++openBoxes;
    output.show(text, style, title.isEmpty() ? ProgramTitle : title);
    --openBoxes;
}

bool messageBoxOpen()
{
    return openBoxes > 0;
}

void setMessageBoxOutput(MessageBoxOutput *output)
{
    installedOutput = output;
}
