#include "hotkeybackend.h"

#include "platform/hotkeys/vbhotkey.h"

#include <QPointer>
#include <cstdio>

std::shared_ptr<HotkeyBackend> HotkeyBackend::acquire()
{
    static std::weak_ptr<HotkeyBackend> shared;
    std::shared_ptr<HotkeyBackend> backend = shared.lock();
    if (!backend) {
        backend = createHotkeyBackend();
        shared = backend;
    }
    return backend;
}

void HotkeyBackend::watch(VBHotKey *control)
{
    m_controls.append(control);
}

void HotkeyBackend::unwatch(VBHotKey *control)
{
    m_controls.removeOne(control);
}

void HotkeyBackend::deliver(int vkey, bool logoHeld)
{
    // A handler may destroy controls, or make new ones, while we go through
    // them: work on a guarded copy.
    QList<QPointer<VBHotKey>> targets;
    for (VBHotKey *control : std::as_const(m_controls)) {
        if (control->vkey() == vkey && control->winkey() == logoHeld)
            targets.append(control);
    }
    for (const QPointer<VBHotKey> &control : std::as_const(targets)) {
        if (control)
            control->press();
    }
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
