/*
 * Picks the hotkey sources to try from VORLENT_HOTKEYS and the session type, then builds them and
 * hands them to a dispatcher. chooseHotkeySources works from its arguments alone, while
 * createHotkeyDispatcher reads the environment and prints the messages. Either source may come out
 * null, and the dispatcher is made all the same.
 */
#include "hotkeybackendchoice.h"

#include "diagnostics/sayonce.h"
#include "platform/hotkeys/desktopshortcuts.h"
#include "platform/hotkeys/hotkeydispatcher.h"

HotkeySources chooseHotkeySources(const QString &forced, bool waylandSession)
{
    if (forced == u"x11")
        return {true, false, {}};
    if (forced == u"portal")
        return {false, true, {}};
    if (forced == u"none")
        return {false, false, {}};
    const HotkeySources automatic{true, waylandSession, {}};
    if (forced.isEmpty())
        return automatic;
    // An unknown value such as "foo" on Wayland yields both sources plus this note.
    return {automatic.keyboard, automatic.desktop,
            QStringLiteral("VORLENT_HOTKEYS=%1 is none of x11, portal and none; choosing the "
                           "hotkeys' back end as if it were not set")
                .arg(forced)};
}

std::shared_ptr<HotkeyDispatcher> createHotkeyDispatcher(const HotkeyBindings &bindings)
{
    const QString forced = qEnvironmentVariable("VORLENT_HOTKEYS");
    // A WAYLAND_DISPLAY that is set but empty counts as no Wayland session.
    const HotkeySources sources =
        chooseHotkeySources(forced, !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (!sources.note.isEmpty())
        sayOnce(sources.note);

    std::unique_ptr<KeyboardHotkeySource> keyboard;
    // Reaches the message below only when neither source is asked for; a failed attempt replaces
    // it.
    QString reason = QStringLiteral("turned off by VORLENT_HOTKEYS=none");
    if (sources.keyboard)
        keyboard = createKeyboardHotkeySource(bindings, reason);
    std::unique_ptr<HotkeySource> desktop;
    if (sources.desktop) {
        // The keyboard is opened first because this call is told whether that worked.
        desktop = createDesktopShortcuts(bindings, keyboard != nullptr);
        if (!desktop)
            reason = QStringLiteral("this system has no desktop shortcuts");
    }
    // Where the desktop's shortcuts are asked for, they tell what works.
    if (!keyboard && !desktop)
        sayOnce(QStringLiteral("system-wide hotkeys are not available: ") + reason);
    return std::make_shared<HotkeyDispatcher>(std::move(keyboard), std::move(desktop), bindings);
}
