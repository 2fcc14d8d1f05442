#include "hotkeybackendchoice.h"

#include "platform/hotkeys/hotkeybackend.h"
#include "platform/hotkeys/desktopshortcuts.h"

#include <cstdio>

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
    return {automatic.keyboard, automatic.desktop,
            QStringLiteral("VORLENT_HOTKEYS=%1 is none of x11, portal and none; choosing the "
                           "hotkeys' back end as if it were not set")
                .arg(forced)};
}

std::shared_ptr<HotkeyBackend> createHotkeyBackend()
{
    const QString forced = qEnvironmentVariable("VORLENT_HOTKEYS");
    const HotkeySources sources =
        chooseHotkeySources(forced, !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    static bool noteSaid = false;
    if (!sources.note.isEmpty() && !noteSaid) {
        noteSaid = true;
        std::fprintf(stderr, "Vorlent: %s\n", qPrintable(sources.note));
    }

    std::shared_ptr<HotkeyBackend> backend;
    QString reason = QStringLiteral("turned off by VORLENT_HOTKEYS=none");
    if (sources.keyboard)
        backend = createKeyboardHotkeyBackend(reason);
    const bool keyboardServes = backend != nullptr;
    if (!backend) {
        backend = std::make_shared<HotkeyBackend>();
        // With the desktop's shortcuts asked for, the portal tells what works.
        if (!sources.desktop)
            reportHotkeysUnavailable(reason);
    }
    if (sources.desktop) {
        if (std::unique_ptr<QObject> shortcuts = createDesktopShortcuts(*backend, keyboardServes))
            backend->keepSource(std::move(shortcuts));
        else if (!keyboardServes)
            reportHotkeysUnavailable(QStringLiteral("this system has no desktop shortcuts"));
    }
    return backend;
}
