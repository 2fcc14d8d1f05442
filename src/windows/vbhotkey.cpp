/*
 * Registers with the shared dispatcher for its whole lifetime and relays presses as a signal
 * unless a message box is open.
 */
#include "vbhotkey.h"

#include "windows/messagebox.h"

VBHotKey::VBHotKey(HotkeyAction action, QObject *parent)
    : QObject(parent), m_action(action), m_dispatcher(HotkeyDispatcher::acquire())
{
    m_dispatcher->watch(this);
}

VBHotKey::~VBHotKey()
{
    m_dispatcher->unwatch(this);
}

void VBHotKey::keyPressed()
{
    if (messageBoxOpen())
        return;
    Q_EMIT HotkeyPressed();
}
