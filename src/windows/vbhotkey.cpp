#include "vbhotkey.h"

#include "windows/messagebox.h"

VBHotKey::VBHotKey(HotkeyAction action, QObject *parent)
    : QObject(parent), m_action(action), m_backend(HotkeyBackend::acquire())
{
    m_backend->watch(this);
}

VBHotKey::~VBHotKey()
{
    m_backend->unwatch(this);
}

void VBHotKey::keyPressed()
{
    if (messageBoxOpen())
        return;
    Q_EMIT HotkeyPressed();
}
