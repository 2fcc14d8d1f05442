/*
 * Shares one back end among its holders and routes presses to the watches of an action. Reports
 * from the keyboard and the desktop first pass the echo check, then meet in activate, which
 * applies the pause and key-taking rules; a direct call to activate skips the echo check.
 */
#include "hotkeybackend.h"

#include <algorithm>
#include <cstdio>

namespace {
// Weak, so that the back end goes with its last holder and the next acquire makes a new one.
std::weak_ptr<HotkeyBackend> sharedBackend;
}

std::shared_ptr<HotkeyBackend> HotkeyBackend::acquire()
{
    std::shared_ptr<HotkeyBackend> backend = sharedBackend.lock();
    if (!backend) {
        backend = createHotkeyBackend();
        // The back end must exist before the bindings are read, as its own isSameKey decides which
        // chords collide.
        backend->setBindings(
            readHotkeyBindings([&backend](const KeyChord &first, const KeyChord &second) {
                return backend->isSameKey(first, second);
            }));
        sharedBackend = backend;
    }
    return backend;
}

void HotkeyBackend::install(const std::shared_ptr<HotkeyBackend> &backend)
{
    sharedBackend = backend;
}

std::shared_ptr<HotkeyBackend> HotkeyBackend::existing()
{
    return sharedBackend.lock();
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

void HotkeyBackend::setBindings(const HotkeyBindings &bindings)
{
    m_bindings = bindings;
    // Called after the new bindings are stored, so a subclass can read them through bindings().
    bindingsChanged();
}

void HotkeyBackend::deliverKeyPress(HotkeyAction action)
{
    if (!isEcho(action, PressSource::Keyboard))
        activate(action);
}

void HotkeyBackend::deliverDesktopShortcut(HotkeyAction action)
{
    if (!isEcho(action, PressSource::Desktop))
        activate(action);
}

// Also records the press, even one that activate then ignores. With a key report at 0 ms, a
// desktop report at 40 ms is an echo, while a second key report at 80 ms is a new press and
// restarts the window.
bool HotkeyBackend::isEcho(HotkeyAction action, PressSource source)
{
    const auto last = m_lastPress.constFind(int(action));
    const bool echo =
        last != m_lastPress.cend() && last->source != source && !last->since.hasExpired(EchoMs);
    // The echo itself is no new press: the window stays with the first report.
    if (!echo) {
        LastPress &press = m_lastPress[int(action)];
        press.source = source;
        press.since.start();
    }
    return echo;
}

bool HotkeyBackend::actsNow(HotkeyAction action) const
{
    // The toggle has to pass the pause, or its key could not turn the hotkeys back on.
    return !m_takingKey && (!m_paused || action == HotkeyAction::ToggleHotkeys);
}

void HotkeyBackend::activate(HotkeyAction action)
{
    if (!actsNow(action))
        return;
    // A handler may remove watches, or add new ones, while we go through them:
    // work on a copy, and skip a watch that is gone by then.
    QList<Watched> targets;
    for (const Watched &watched : std::as_const(m_watches)) {
        if (watched.watch->action() == action)
            targets.append(watched);
    }
    for (const Watched &target : std::as_const(targets)) {
        // Compared by serial without touching the copied pointer, whose watch may be destroyed by
        // now or replaced by another at the same address.
        const bool stillWatched =
            std::any_of(m_watches.cbegin(), m_watches.cend(),
                        [&](const Watched &watched) { return watched.serial == target.serial; });
        if (stillWatched)
            target.watch->keyPressed();
    }
}

bool HotkeyBackend::isWatchedKey(quint32 nativeKeycode, Qt::KeyboardModifiers modifiers) const
{
    const std::optional<HotkeyAction> action = actionOfKey(nativeKeycode, modifiers);
    if (!action || !actsNow(*action))
        return false;
    return std::any_of(m_watches.cbegin(), m_watches.cend(),
                       [&](const Watched &watched) { return watched.watch->action() == *action; });
}

std::optional<HotkeyAction> HotkeyBackend::actionOfKey(quint32, Qt::KeyboardModifiers) const
{
    return std::nullopt;
}

void reportHotkeysUnavailable(const QString &reason)
{
    // Later calls print nothing, even with a different reason.
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "Vorlent: system-wide hotkeys are not available: %s\n",
                 qPrintable(reason));
}
