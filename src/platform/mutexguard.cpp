// The instance guard of Windows: a named mutex of the user's session.

#include "mutexguard.h"

#include "programinfo.h"

#include <windows.h>

MutexGuard::MutexGuard(const QString &name) : m_name(name) {}

MutexGuard::~MutexGuard()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool MutexGuard::anotherInstanceRunning()
{
    if (m_asked)
        return m_heldElsewhere;
    m_asked = true;
    // The object's existence is the lock: nobody needs to own it.
    m_mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t *>(m_name.utf16()));
    const DWORD error = GetLastError();
    if (!m_mutex) {
        // Another user's object of that name in this session cannot be
        // opened, and means another instance as well.
        m_heldElsewhere = error == ERROR_ACCESS_DENIED;
        if (!m_heldElsewhere)
            qWarning("Vorlent: no single-instance lock (cannot make %s: error %lu); starting "
                     "anyway.",
                     qUtf8Printable(m_name), error);
        return m_heldElsewhere;
    }
    m_heldElsewhere = error == ERROR_ALREADY_EXISTS;
    // A refused guard lets go at once: its handle would keep the name taken
    // after the instance that holds it has ended.
    if (m_heldElsewhere) {
        CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    return m_heldElsewhere;
}

QString instanceMutexName()
{
    return QStringLiteral("Local\\" VORLENT_APP_ID);
}

std::unique_ptr<InstanceGuard> createSystemInstanceGuard()
{
    return std::make_unique<MutexGuard>(instanceMutexName());
}
