// A GlobalShortcuts back end for tests, loaded by the real xdg-desktop-portal
// frontend through a *.portal file (see testportal.h). It binds whatever it
// is asked to, with the preferred trigger as the key, remembers the bindings
// per application id for later sessions as a desktop would, and presses
// shortcuts on command through its control interface org.vorlent.TestPortal.
//
//   vorlent_test_portal [--refuse]
//     --refuse   BindShortcuts answers 1: the user did not confirm.

#include "platform/hotkeys/portalshortcuts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <chrono>
#include <cstdio>

namespace {

const QString BackendName = QStringLiteral("org.freedesktop.impl.portal.desktop.vorlenttest");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ImplInterface = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");

quint64 monotonicNs()
{
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

// What the desktop answers: the shortcut with the key it chose.
QList<PortalShortcut> assigned(const QList<PortalShortcut> &wanted)
{
    QList<PortalShortcut> shortcuts;
    for (const PortalShortcut &shortcut : wanted) {
        const QString trigger =
            shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        shortcuts.append(
            {shortcut.id,
             {{QStringLiteral("description"),
               shortcut.properties.value(QStringLiteral("description"))},
              {QStringLiteral("trigger_description"),
               // A shortcut without a preferred trigger gets no key: an empty one.
               trigger.isEmpty()
                   ? shortcut.properties.value(QStringLiteral("preferred_trigger")).toString()
                   : trigger}}});
    }
    return shortcuts;
}

class Session : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Session")

public:
    using QObject::QObject;
    QString appId;

public Q_SLOTS:
    void Close();
};

class Backend : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    explicit Backend(bool refuse) : m_refuse(refuse) {}
    uint version() const { return 1; }

    QStringList calls;
    QHash<QString, Session *> sessions;             // by session handle
    QHash<QString, QList<PortalShortcut>> bindings; // by application id

    void emitSignal(const QString &name, const QString &session, const QString &id, quint64 ns)
    {
        QDBusMessage signal = QDBusMessage::createSignal(PortalPath, ImplInterface, name);
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id
               << quint64(QDateTime::currentMSecsSinceEpoch())
               << QVariantMap{{QStringLiteral("x-emit-ns"), QVariant::fromValue(ns)}};
        QDBusConnection::sessionBus().send(signal);
    }

public Q_SLOTS:
    uint CreateSession(const QDBusObjectPath &, const QDBusObjectPath &sessionHandle,
                       const QString &appId, const QVariantMap &options, QVariantMap &results)
    {
        const auto given =
            qdbus_cast<QList<PortalShortcut>>(options.value(QStringLiteral("shortcuts")));
        QStringList ids;
        for (const PortalShortcut &shortcut : given)
            ids.append(shortcut.id);
        calls.append(QStringLiteral("CreateSession %1").arg(ids.join(u',')));
        auto *session = new Session(this);
        session->appId = appId;
        sessions.insert(sessionHandle.path(), session);
        QDBusConnection::sessionBus().registerObject(sessionHandle.path(), session,
                                                     QDBusConnection::ExportAllSlots);
        // The frontend passes the shortcuts of this answer on; it must be there.
        results.insert(QStringLiteral("session_id"), sessionHandle.path());
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(QList<PortalShortcut>()));
        return 0;
    }

    uint BindShortcuts(const QDBusObjectPath &, const QDBusObjectPath &sessionHandle,
                       const QList<PortalShortcut> &shortcuts, const QString &, const QVariantMap &,
                       QVariantMap &results)
    {
        QStringList described;
        for (const PortalShortcut &shortcut : shortcuts) {
            described.append(
                shortcut.id + u'=' +
                shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
        }
        calls.append(QStringLiteral("BindShortcuts %1").arg(described.join(u',')));
        Session *session = sessions.value(sessionHandle.path());
        if (!session)
            return 2;
        if (m_refuse)
            return 1;
        bindings.insert(session->appId, assigned(shortcuts));
        results.insert(QStringLiteral("shortcuts"),
                       QVariant::fromValue(bindings.value(session->appId)));
        return 0;
    }

    uint ListShortcuts(const QDBusObjectPath &, const QDBusObjectPath &sessionHandle,
                       QVariantMap &results)
    {
        calls.append(QStringLiteral("ListShortcuts"));
        Session *session = sessions.value(sessionHandle.path());
        if (!session)
            return 2;
        results.insert(QStringLiteral("shortcuts"),
                       QVariant::fromValue(bindings.value(session->appId)));
        return 0;
    }

private:
    const bool m_refuse;
};

void Session::Close()
{
    auto *backend = static_cast<Backend *>(parent());
    backend->calls.append(QStringLiteral("Close"));
    backend->sessions.remove(backend->sessions.key(this));
    deleteLater();
}

// What a test drives: presses, changed keys, closed sessions, and the calls seen.
class Control : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorlent.TestPortal")

public:
    explicit Control(Backend &backend) : m_backend(backend) {}

public Q_SLOTS:
    // Presses the shortcut in every open session (or in a session nobody
    // opened, with toSession) and returns the CLOCK_MONOTONIC time of the
    // Activated signal in ns.
    qulonglong Press(const QString &id, const QString &toSession)
    {
        const QStringList targets =
            toSession.isEmpty() ? QStringList(m_backend.sessions.keys()) : QStringList{toSession};
        const quint64 ns = monotonicNs();
        for (const QString &session : targets) {
            m_backend.emitSignal(QStringLiteral("Activated"), session, id, ns);
            m_backend.emitSignal(QStringLiteral("Deactivated"), session, id, ns);
        }
        return ns;
    }

    // The user gives the shortcut another key in the desktop's settings.
    void Rebind(const QString &id, const QString &trigger)
    {
        for (auto it = m_backend.sessions.cbegin(); it != m_backend.sessions.cend(); ++it) {
            QList<PortalShortcut> &bound = m_backend.bindings[it.value()->appId];
            for (PortalShortcut &shortcut : bound) {
                if (shortcut.id == id)
                    shortcut.properties.insert(QStringLiteral("trigger_description"), trigger);
            }
            QDBusMessage signal = QDBusMessage::createSignal(PortalPath, ImplInterface,
                                                             QStringLiteral("ShortcutsChanged"));
            signal << QVariant::fromValue(QDBusObjectPath(it.key())) << QVariant::fromValue(bound);
            QDBusConnection::sessionBus().send(signal);
        }
    }

    // The desktop ends every open session, as when the user removes the
    // program's shortcuts: Session.Closed on each.
    void CloseSessions()
    {
        for (auto it = m_backend.sessions.cbegin(); it != m_backend.sessions.cend(); ++it) {
            QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
                it.key(), QStringLiteral("org.freedesktop.impl.portal.Session"),
                QStringLiteral("Closed")));
            QDBusConnection::sessionBus().unregisterObject(it.key());
            it.value()->deleteLater();
        }
        m_backend.sessions.clear();
    }

    QStringList Calls() const { return m_backend.calls; }

private:
    Backend &m_backend;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    Backend backend(app.arguments().contains(QStringLiteral("--refuse")));
    Control control(backend);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(PortalPath, &backend,
                            QDBusConnection::ExportAllSlots |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerObject(QStringLiteral("/org/vorlent/TestPortal"), &control,
                            QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "vorlent_test_portal: cannot export its objects\n");
        return 1;
    }
    // The name comes last: once it has an owner, the back end is ready.
    if (!bus.registerService(BackendName)) {
        std::fprintf(stderr, "vorlent_test_portal: cannot own %s\n", qPrintable(BackendName));
        return 1;
    }
    return app.exec();
}

#include "testportalbackend.moc"
