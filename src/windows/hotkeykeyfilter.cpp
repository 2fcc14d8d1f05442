#include "hotkeykeyfilter.h"

#include "platform/hotkeys/hotkeydispatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>

HotkeyKeyFilter::HotkeyKeyFilter()
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool HotkeyKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // No dispatcher: no control, so no key is watched.
        const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::existing();
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!hotkeys || !hotkeys->isWatchedKey(key->nativeScanCode(), key->modifiers()))
            break;
        // Claimed, so that no shortcut of a window takes it either, and
        // dropped.
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
