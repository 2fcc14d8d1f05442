#pragma once

#include "platform/hotkeys/hotkeyaction.h"

#include <QList>
#include <QObject>
#include <QString>

// A key that the desktop bound to one of the program's actions, as the
// desktop names it ("Insert", "Ctrl+Alt+S"); empty when it bound none.
struct DesktopShortcut
{
    HotkeyAction action;
    QString trigger;

    bool operator==(const DesktopShortcut &) const = default;
};

// What this run's system-wide hotkeys are, for the windows to follow as it
// changes: which sources serve (the keyboard, the desktop's shortcuts), the
// keys that the desktop bound, and a notice when the hotkeys act only in part
// or not at all. One for the whole run: the dispatcher and its sources come
// and go with the windows' controls, the notice stays.
class HotkeyStatus : public QObject
{
    Q_OBJECT

public:
    static HotkeyStatus &instance();

    // The keyboard's source watches the keys.
    bool keyboardServes() const { return m_keyboardServes; }
    void setKeyboardServes(bool serves);

    // The desktop's shortcuts act, with these keys; the desktop chooses the
    // keys then.
    bool desktopServes() const { return m_desktopServes; }
    QList<DesktopShortcut> desktopShortcuts() const { return m_desktopShortcuts; }
    // The key that the desktop bound to the action; empty for none.
    QString desktopTrigger(HotkeyAction action) const;
    void setDesktop(bool serves, const QList<DesktopShortcut> &shortcuts);

    // Empty when all is well.
    QString notice() const { return m_notice; }
    // A new notice is also said on standard error, each text once per run.
    void setNotice(const QString &notice);

Q_SIGNALS:
    void changed();

private:
    bool m_keyboardServes = false;
    bool m_desktopServes = false;
    QList<DesktopShortcut> m_desktopShortcuts;
    QString m_notice;
};

// "vorlent --start, --stop, ...": the commands a desktop's own shortcut
// settings can bind, for notices and help texts.
QString hotkeyCommandList();
