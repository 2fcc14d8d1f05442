#include "hotkeybackend.h"

#include <algorithm>
#include <cstdio>

namespace {
std::weak_ptr<HotkeyBackend> shared;
}

std::shared_ptr<HotkeyBackend> HotkeyBackend::existing()
{
    return shared.lock();
}

std::shared_ptr<HotkeyBackend> HotkeyBackend::acquire()
{
    std::shared_ptr<HotkeyBackend> backend = shared.lock();
    if (!backend) {
        backend = createHotkeyBackend();
        shared = backend;
    }
    return backend;
}

void HotkeyBackend::watch(HotkeyWatch *watch)
{
    m_watches.append({watch, m_nextSerial++});
}

void HotkeyBackend::unwatch(HotkeyWatch *watch)
{
    m_watches.removeIf([watch](const Watched &watched) { return watched.watch == watch; });
}

void HotkeyBackend::keepSource(std::unique_ptr<QObject> source)
{
    m_sources.push_back(std::move(source));
}

void HotkeyBackend::deliver(int vkey, bool logoHeld)
{
    if (!logoHeld && isEcho(vkey, PressSource::Keyboard))
        return;
    pressWatches(vkey, logoHeld);
}

void HotkeyBackend::deliverDesktopShortcut(HotkeyAction action)
{
    const int vkey = hotkeyActionInfo(action).vkey;
    if (!isEcho(vkey, PressSource::Desktop))
        pressWatches(vkey, false);
}

bool HotkeyBackend::isEcho(int vkey, PressSource source)
{
    const auto last = m_lastPress.constFind(vkey);
    const bool echo =
        last != m_lastPress.cend() && last->source != source && !last->since.hasExpired(EchoMs);
    // The echo itself is no new press: the window stays with the first report.
    if (!echo) {
        LastPress &press = m_lastPress[vkey];
        press.source = source;
        press.since.start();
    }
    return echo;
}

void HotkeyBackend::pressWatches(int vkey, bool logoHeld)
{
    // A handler may remove watches, or add new ones, while we go through them:
    // work on a copy, and skip a watch that is gone by then.
    QList<Watched> targets;
    for (const Watched &watched : std::as_const(m_watches)) {
        if (watched.watch->vkey() == vkey && watched.watch->winkey() == logoHeld)
            targets.append(watched);
    }
    for (const Watched &target : std::as_const(targets)) {
        const bool stillWatched =
            std::any_of(m_watches.cbegin(), m_watches.cend(),
                        [&](const Watched &watched) { return watched.serial == target.serial; });
        if (stillWatched)
            target.watch->keyPressed();
    }
}

void HotkeyBackend::activate(HotkeyAction action)
{
    pressWatches(hotkeyActionInfo(action).vkey, false);
}

void reportHotkeysUnavailable(const QString &reason)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "Vorlent: system-wide hotkeys are not available: %s\n",
                 qPrintable(reason));
}
