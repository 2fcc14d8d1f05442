#pragma once

#include <QObject>
#include <QString>
#include <memory>

// The running program takes its hotkey actions as commands from the
// `vorlent` command, over a channel of the user's own session: the session
// bus on Linux (hotkeycommands_dbus.cpp), a window message on Windows
// (hotkeycommands_windows.cpp). A command makes the action's control act as
// its key would, by the same rules (nothing while one of the program's
// message boxes is open, or before the control's window is loaded, or after
// the end). It is answered at once, before the action runs, so a caller
// never waits for a message box.
class HotkeyCommandService : public QObject
{
    Q_OBJECT

public:
    HotkeyCommandService();
    ~HotkeyCommandService() override;

    // Opens the channel, so that commands are taken; never takes it from
    // another program that holds it. Empty when it worked, or why not.
    QString start();
    // Closes the channel; later commands find no program.
    void stop();

private:
    class Channel;
    std::unique_ptr<Channel> m_channel;
};
