/*
 * Keeps the run's one record of which hotkey sources serve, the keys the desktop bound and the
 * current notice. The setters store a value and emit changed() only when it differs, so the
 * windows can reread the getters on that signal without needless refreshes.
 */
#include "hotkeystatus.h"

#include "diagnostics/sayonce.h"

#include <QStringList>
#include <algorithm>

HotkeyStatus &HotkeyStatus::instance()
{
    static HotkeyStatus status;
    return status;
}

void HotkeyStatus::setKeyboardServes(bool serves)
{
    if (serves == m_keyboardServes)
        return;
    m_keyboardServes = serves;
    Q_EMIT changed();
}

QString HotkeyStatus::desktopTrigger(HotkeyAction action) const
{
    const auto it = std::find_if(
        m_desktopShortcuts.cbegin(), m_desktopShortcuts.cend(),
        [action](const DesktopShortcut &shortcut) { return shortcut.action == action; });
    return it == m_desktopShortcuts.cend() ? QString() : it->trigger;
}

void HotkeyStatus::setDesktop(bool serves, const QList<DesktopShortcut> &shortcuts)
{
    if (serves == m_desktopServes && shortcuts == m_desktopShortcuts)
        return;
    m_desktopServes = serves;
    m_desktopShortcuts = shortcuts;
    Q_EMIT changed();
}

void HotkeyStatus::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    // An empty notice clears the old one, so only a real text goes to sayOnce; the signal is
    // emitted in both cases.
    if (!notice.isEmpty())
        sayOnce(notice);
    Q_EMIT changed();
}

QString hotkeyCommandList()
{
    QStringList options;
    for (const HotkeyActionInfo &info : hotkeyActions())
        options.append(QStringLiteral("--") + info.name.toString());
    return QStringLiteral("vorlent ") + options.join(QStringLiteral(", "));
}
