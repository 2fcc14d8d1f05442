#pragma once

#include "platform/hotkeys/hotkeyaction.h"

#include <QDBusVirtualObject>
#include <QString>

// The running program takes its hotkey actions as commands on the session
// bus, under the application id (VORLENT_APP_ID), as the action table names
// them (HotkeyCommandsPath, HotkeyCommandsInterface and a method per action).
// A method makes the action's control act as its key would, by the same rules
// (nothing while one of the program's message boxes is open, or before the
// control's window is loaded, or after the end). It answers at once, before
// the action runs, so a caller never waits for a message box. Whoever may
// use the user's session bus may press these buttons; nothing else is there.
// The `vorlent` command is the sending end.

// The method of an action: "SwitchTeam" for switch-team.
QString hotkeyCommandMethod(HotkeyAction action);

// The program's end of the commands.
class HotkeyCommandService : public QDBusVirtualObject
{
    Q_OBJECT

public:
    ~HotkeyCommandService() override;

    // Exports the object, then takes the bus name, so that a name with an
    // owner means commands are taken. The name is never taken from another
    // owner nor queued for. Empty when it worked, or why not.
    QString start();
    // Gives the name and the object up; later commands find no program.
    void stop();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    bool m_nameTaken = false;
    bool m_objectExported = false;
};
