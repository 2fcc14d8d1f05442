/*
 * Shows a text file and, under it, a label built from the current HotkeyStatus. The constructor
 * fills the label once and connects it to the status's change signal, so the text, the label's
 * height and the window's height are worked out again together at each change. With nothing to
 * report the label is hidden and the window keeps its design size.
 */
#include "frmhotkeyinfo.h"

#include "platform/hotkeys/hotkeystatus.h"
#include "platform/programfolder.h"

#include <QLabel>

namespace {
// The window's size in its design, and where the desktop's keys go: under the
// Exit button, across the text box's width.
constexpr QSize DesignSize(495, 286);
// The height is 0 here because showDesktopKeys() adds the one that the wrapped text needs.
constexpr QRect DesktopKeysPlace(16, 284, 465, 0);
} // namespace

frmHotkeyInfo::frmHotkeyInfo() : lblDesktopKeys(new QLabel(this))
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    txtHotkeyInfo->setFocus();
    connect(cmdExit, &QPushButton::clicked, this, &frmHotkeyInfo::cmdExit_Click);
    lblDesktopKeys->setObjectName(QStringLiteral("lblDesktopKeys"));
    lblDesktopKeys->setWordWrap(true);
    lblDesktopKeys->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(&HotkeyStatus::instance(), &HotkeyStatus::changed, this,
            &frmHotkeyInfo::showDesktopKeys);
    // The signal reports later changes; what the status already holds has to be shown now.
    showDesktopKeys();
}

void frmHotkeyInfo::showDesktopKeys()
{
    const HotkeyStatus &status = HotkeyStatus::instance();
    QStringList lines;
    if (!status.desktopShortcuts().isEmpty()) {
        lines.append(QStringLiteral("Your desktop's shortcut settings bind:"));
        for (const DesktopShortcut &shortcut : status.desktopShortcuts()) {
            // Both texts go into one arg() call, so a "%1" inside the first is not taken for a
            // place to fill.
            lines.append(
                QStringLiteral("    %1: %2")
                    .arg(hotkeyActionInfo(shortcut.action).description.toString(),
                         shortcut.trigger.isEmpty() ? QStringLiteral("no key") : shortcut.trigger));
        }
    }
    if (QString notice = status.notice(); !notice.isEmpty()) {
        notice[0] = notice.at(0).toUpper();
        lines.append(notice);
    }
    lblDesktopKeys->setText(lines.join(u'\n'));
    lblDesktopKeys->setVisible(!lines.isEmpty());
    // The window grows by the line's height, and keeps its design without one.
    const int height =
        lines.isEmpty() ? 0 : lblDesktopKeys->heightForWidth(DesktopKeysPlace.width());
    lblDesktopKeys->setGeometry(DesktopKeysPlace.adjusted(0, 0, 0, height));
    // The 12 is added with the label's height: for a height of 30 the label spans 284 to 314 and
    // the window is 286 + 30 + 12 = 328 high.
    setFixedSize(DesignSize + QSize(0, lines.isEmpty() ? 0 : height + 12));
}

void frmHotkeyInfo::cmdExit_Click()
{
    WindowRegistry::current().unload<frmHotkeyInfo>();
}

void frmHotkeyInfo::showFile()
{
    WindowRegistry::current().show<frmHotkeyInfo>();
    form<frmHotkeyInfo>()->txtHotkeyInfo->loadTextFile(
        programFile(programFolder(), u"\\HotKeyInfo.txt"));
}
