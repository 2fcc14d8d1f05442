#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own (dbus-daemon), which D-Bus-activates
// nothing: its only service folder is an empty one of its own, so no program
// of the machine is started into the test. Ended with the object.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the bus runs; otherwise why not.
    QString error() const { return m_error; }
    QString address() const { return m_address; }
    // The bus's only service folder: a .service file here would be activated.
    QString serviceFolder() const { return m_folder.filePath(QStringLiteral("services")); }
    // The test's own connection to the bus.
    QDBusConnection connection() const;
    // The environment with this bus as the session bus.
    QProcessEnvironment
    environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    QString ownerOf(const QString &name) const;
    // Polls until the name has an owner (or has none, with owned false).
    bool waitForOwner(const QString &name, bool owned = true, int ms = 10000) const;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QString m_connectionName;
};
