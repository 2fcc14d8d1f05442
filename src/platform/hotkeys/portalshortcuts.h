#pragma once

#include "platform/hotkeys/hotkeysource.h"
#include "platform/hotkeys/hotkeystatus.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class QDBusArgument;
class QDBusMessage;
class QDBusServiceWatcher;

// One shortcut as the GlobalShortcuts portal passes it: its id (the action's
// name) and its properties ("description", "preferred_trigger", and in the
// desktop's answers "trigger_description").
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut);
Q_DECLARE_METATYPE(PortalShortcut)

// The desktop's global shortcuts through xdg-desktop-portal's GlobalShortcuts
// interface (1.16 and later), as the hotkey dispatcher's desktop source.
//
// It asks the portal whether it offers the interface without waiting for the
// answer, opens a session, and binds the program's actions with their keys
// (the bindings) as the preferred triggers; the desktop lets the user confirm
// or change them in its own dialog. Keys that an earlier run bound are listed
// by the portal and not asked for again. A press of our own session is
// reported to the dispatcher; whether the desktop's shortcuts serve, the keys
// the desktop bound, and any change of them go to HotkeyStatus. When the
// portal goes away, the hotkeys it served stop, that is said once, and the
// keys are bound again when it comes back. A session that the desktop closes,
// or that a new portal (one that replaced the old) does not know, is bound
// again with a new session; a session the program gives up on is closed.
class PortalShortcuts : public QObject, public HotkeySource
{
    Q_OBJECT

public:
    enum class State
    {
        Asking,      // waiting for the portal's answers
        Bound,       // the desktop's shortcuts act
        Unavailable, // no portal, no such interface, or the binding was refused
        Lost,        // the portal went away; waiting for it to come back
    };
    Q_ENUM(State)

    // keyboardToo: the keys also reach the program through the X server, so
    // without the portal the hotkeys still act while an X11 window is in front.
    PortalShortcuts(const HotkeyBindings &bindings, bool keyboardToo);
    ~PortalShortcuts() override;

    State state() const { return m_state; }
    // Asked for at the next binding.
    void setBindings(const HotkeyBindings &bindings) override { m_bindings = bindings; }

    // How long the portal may take to say whether it offers global shortcuts.
    static constexpr int ProbeTimeoutMs = 5000;

Q_SIGNALS:
    void stateChanged(PortalShortcuts::State state);

private Q_SLOTS:
    // D-Bus signals (connected by name, as Qt DBus requires).
    void onActivated(const QDBusMessage &message);
    void onShortcutsChanged(const QDBusMessage &message);
    void onResponse(const QDBusMessage &message);
    void onSessionClosed(const QDBusMessage &message);

private:
    using ResponseHandler = std::function<void(uint response, const QVariantMap &results)>;

    void probe();
    void createSession();
    void listShortcuts();
    void bindShortcuts();
    QList<PortalShortcut> wantedShortcuts() const;
    void portalOwnerChanged(const QString &oldOwner, const QString &newOwner);
    // Forgets the session, which is gone or about to be, and binds again.
    void bindAgain();
    // Calls a portal method whose outcome comes later as Request::Response.
    void request(const QString &method, const QVariantList &arguments, QVariantMap options,
                 ResponseHandler handler);
    QString requestPath(const QString &token) const;
    void showBound(const QVariant &shortcuts);
    // Says why the desktop's shortcuts do not serve. waitForPortal: there is
    // no portal yet, so bind when one appears; any other refusal stands.
    void giveUp(const QString &reason, bool waitForPortal = false);
    void lose(const QString &reason);
    void setState(State state);
    void closeSession();
    void forgetSession();

    HotkeyBindings m_bindings;
    const bool m_keyboardToo;
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_portalWatcher = nullptr;
    State m_state = State::Asking;
    QString m_session;
    // Requests under way: their object path and what to do with the answer.
    QHash<QString, ResponseHandler> m_requests;
    // Counts the answers of the current session: an answer for a session
    // that has been given up meanwhile is dropped.
    quint64 m_generation = 0;
    // There was no portal: bind when one appears.
    bool m_waitForPortal = false;
};
