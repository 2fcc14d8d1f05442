#include "hotkeydispatcher.h"

#include "platform/hotkeys/hotkeystatus.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
std::weak_ptr<HotkeyDispatcher> sharedDispatcher;
}

HotkeyDispatcher::HotkeyDispatcher(std::unique_ptr<KeyboardHotkeySource> keyboard,
                                   std::unique_ptr<HotkeySource> desktop,
                                   const HotkeyBindings &bindings)
    : m_bindings(bindings), m_keyboard(std::move(keyboard)), m_desktop(std::move(desktop))
{
    if (m_keyboard)
        adopt(*m_keyboard, HotkeySourceKind::Keyboard);
    if (m_desktop)
        adopt(*m_desktop, HotkeySourceKind::Desktop);
    // What served with an earlier dispatcher is over; the desktop's source
    // says when its shortcuts serve. The notice stays for the run. (Nothing
    // is said when a dispatcher goes: that is while the windows that follow
    // the status are being destroyed.)
    HotkeyStatus &status = HotkeyStatus::instance();
    status.setKeyboardServes(m_keyboard != nullptr);
    status.setDesktop(false, {});
}

void HotkeyDispatcher::adopt(HotkeySource &source, HotkeySourceKind kind)
{
    source.setReceiver([this, kind](HotkeyAction action) { press(kind, action); });
}

std::shared_ptr<HotkeyDispatcher> HotkeyDispatcher::acquire()
{
    std::shared_ptr<HotkeyDispatcher> dispatcher = sharedDispatcher.lock();
    if (!dispatcher) {
        // Which stored chords clash depends on the keyboard's key map: the
        // dispatcher starts on the defaults, then takes the stored bindings.
        dispatcher = createHotkeyDispatcher(HotkeyBindings());
        dispatcher->setBindings(
            readHotkeyBindings([&dispatcher](const KeyChord &first, const KeyChord &second) {
                return dispatcher->isSameKey(first, second);
            }));
        sharedDispatcher = dispatcher;
    }
    return dispatcher;
}

void HotkeyDispatcher::install(const std::shared_ptr<HotkeyDispatcher> &dispatcher)
{
    sharedDispatcher = dispatcher;
}

std::shared_ptr<HotkeyDispatcher> HotkeyDispatcher::existing()
{
    return sharedDispatcher.lock();
}

void HotkeyDispatcher::watch(HotkeyWatch *watch)
{
    m_watches.append({watch, m_nextSerial++});
}

void HotkeyDispatcher::unwatch(HotkeyWatch *watch)
{
    m_watches.removeIf([watch](const Watched &watched) { return watched.watch == watch; });
}

void HotkeyDispatcher::sync()
{
    if (m_keyboard)
        m_keyboard->sync();
}

void HotkeyDispatcher::setBindings(const HotkeyBindings &bindings)
{
    m_bindings = bindings;
    if (m_keyboard)
        m_keyboard->setBindings(bindings);
    if (m_desktop)
        m_desktop->setBindings(bindings);
}

QString HotkeyDispatcher::whyNotWatchable(const KeyChord &chord) const
{
    return m_keyboard ? m_keyboard->whyNotWatchable(chord) : QString();
}

bool HotkeyDispatcher::isSameKey(const KeyChord &first, const KeyChord &second) const
{
    return m_keyboard ? m_keyboard->isSameKey(first, second) : first == second;
}

bool HotkeyDispatcher::offersDesktopKeySettings() const
{
    return m_desktop && m_desktop->offersKeySettings();
}

void HotkeyDispatcher::openDesktopKeySettings()
{
    if (m_desktop)
        m_desktop->openKeySettings();
}

void HotkeyDispatcher::setTakingKey(bool taking)
{
    // The press of the key being taken may reach the keyboard's source after
    // the window has it: handle it while it cannot act.
    if (m_takingKey && !taking)
        sync();
    m_takingKey = taking;
}

HotkeySourceKind HotkeyDispatcher::owner(HotkeyAction action) const
{
    const HotkeyStatus &status = HotkeyStatus::instance();
    const bool desktopOwns =
        status.desktopServes() && (!m_keyboard || !status.desktopTrigger(action).isEmpty());
    return desktopOwns ? HotkeySourceKind::Desktop : HotkeySourceKind::Keyboard;
}

bool HotkeyDispatcher::actsNow(HotkeyAction action) const
{
    return !m_takingKey && (!m_paused || action == HotkeyAction::ToggleHotkeys);
}

void HotkeyDispatcher::press(HotkeySourceKind source, HotkeyAction action)
{
    if ((source != HotkeySourceKind::Command && source != owner(action)) || !actsNow(action))
        return;
    // A handler may remove the last control, and with it this dispatcher and
    // the source that reports the press: they go once the source has returned.
    std::shared_ptr<HotkeyDispatcher> keepAlive = shared_from_this();
    // A handler may remove watches, or add new ones, while we go through them:
    // work on a copy, and skip a watch that is gone by then.
    QList<Watched> targets;
    for (const Watched &watched : std::as_const(m_watches)) {
        if (watched.watch->action() == action)
            targets.append(watched);
    }
    for (const Watched &target : std::as_const(targets)) {
        const bool stillWatched =
            std::any_of(m_watches.cbegin(), m_watches.cend(),
                        [&](const Watched &watched) { return watched.serial == target.serial; });
        if (stillWatched)
            target.watch->keyPressed();
    }
    if (keepAlive.use_count() == 1 && QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [keepAlive] {}, Qt::QueuedConnection);
    }
}

bool HotkeyDispatcher::isWatchedKey(quint32 nativeKeycode, Qt::KeyboardModifiers modifiers) const
{
    if (!m_keyboard)
        return false;
    const std::optional<HotkeyAction> action = m_keyboard->actionOfKey(nativeKeycode, modifiers);
    if (!action || owner(*action) != HotkeySourceKind::Keyboard || !actsNow(*action))
        return false;
    return std::any_of(m_watches.cbegin(), m_watches.cend(),
                       [&](const Watched &watched) { return watched.watch->action() == *action; });
}
