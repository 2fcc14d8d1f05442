#include "hotkeybackend.h"

#include <algorithm>
#include <cstdio>

namespace {
std::weak_ptr<HotkeyBackend> shared;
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

std::shared_ptr<HotkeyBackend> HotkeyBackend::existing()
{
    return shared.lock();
}

void HotkeyBackend::watch(HotkeyWatch *watch)
{
    m_watches.append({watch, m_nextSerial++});
}

void HotkeyBackend::unwatch(HotkeyWatch *watch)
{
    m_watches.removeIf([watch](const Watched &watched) { return watched.watch == watch; });
}

void HotkeyBackend::deliver(int vkey, bool logoHeld)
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
    deliver(hotkeyActionInfo(action).vkey, false);
}

bool HotkeyBackend::isWatchedKey(quint32, Qt::KeyboardModifiers) const
{
    return false;
}

bool HotkeyBackend::watches(int vkey, bool logoHeld) const
{
    return std::any_of(m_watches.cbegin(), m_watches.cend(), [&](const Watched &watched) {
        return watched.watch->vkey() == vkey && watched.watch->winkey() == logoHeld;
    });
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
