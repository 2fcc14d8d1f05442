#pragma once

#include "platform/hotkeys/hotkeyaction.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// A key that the desktop bound to one of the program's actions, as the
// desktop names it ("Insert", "Ctrl+Alt+S").
struct DesktopShortcut
{
    HotkeyAction action;
    QString trigger;

    bool operator==(const DesktopShortcut &) const = default;
};

// What the user should know about this run's system-wide hotkeys, for the
// windows to show: the keys that the desktop bound, and a notice when the
// hotkeys act only in part or not at all. One for the whole run: the hotkey
// back end comes and goes with the windows' controls, the notice stays.
class HotkeyStatus : public QObject
{
    Q_OBJECT

public:
    static HotkeyStatus &instance();

    // Empty when all is well.
    QString notice() const { return m_notice; }
    // A new notice is also said on standard error, each text once per run.
    void setNotice(const QString &notice);

    QList<DesktopShortcut> desktopShortcuts() const { return m_desktopShortcuts; }
    void setDesktopShortcuts(const QList<DesktopShortcut> &shortcuts);

Q_SIGNALS:
    void changed();

private:
    QString m_notice;
    QSet<QString> m_said;
    QList<DesktopShortcut> m_desktopShortcuts;
};

// "vorlent --start, --stop, ...": the commands a desktop's own shortcut
// settings can bind, for notices and help texts.
QString hotkeyCommandList();
