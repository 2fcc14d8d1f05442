#include "hotkeystatus.h"

#include <QStringList>
#include <cstdio>

HotkeyStatus &HotkeyStatus::instance()
{
    static HotkeyStatus status;
    return status;
}

void HotkeyStatus::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    if (!notice.isEmpty() && !m_said.contains(notice)) {
        m_said.insert(notice);
        std::fprintf(stderr, "Vorlent: %s\n", qPrintable(notice));
    }
    Q_EMIT changed();
}

void HotkeyStatus::setDesktopShortcuts(const QList<DesktopShortcut> &shortcuts)
{
    if (shortcuts == m_desktopShortcuts)
        return;
    m_desktopShortcuts = shortcuts;
    Q_EMIT changed();
}

QString hotkeyCommandList()
{
    QStringList options;
    for (const HotkeyActionInfo &info : hotkeyActions())
        options.append(QStringLiteral("--") + info.name.toString());
    return QStringLiteral("vorlent ") + options.join(QStringLiteral(", "));
}
