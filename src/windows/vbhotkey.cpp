#include "vbhotkey.h"

#include "windows/messagebox.h"

VBHotKey::VBHotKey(int vkey, bool winkey, QObject *parent)
    : QObject(parent), m_vkey(vkey), m_winkey(winkey), m_backend(HotkeyBackend::acquire())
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
