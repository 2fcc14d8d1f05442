/*
 * Talks to the desktop portal over the session bus and turns its answers into hotkey presses and a
 * status for the windows. The steps run as a chain of asynchronous calls: probe the version,
 * create a session, list its shortcuts, and bind them if some action is missing; showBound ends
 * the chain, giveUp breaks it off. Answers arrive as Response signals, which onResponse hands to
 * the handler stored under the request's path. m_generation and the emptied m_requests keep late
 * answers of an abandoned chain from acting. A change of the portal's owner on the bus can start
 * the chain again.
 */
#include "portalshortcuts.h"

#include "keys/xdgshortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <algorithm>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// A fixed session token: KDE names the desktop's shortcut group after it, so
// every run finds the keys of the runs before.
const QString SessionToken = QStringLiteral("vorlent");

// Every request of the process gets a token of its own: the portal derives
// the request's object path from it.
QString nextToken()
{
    // Counts up from 1, so the first request is "vorlent_1". Two requests under way with one token
    // would share an object path and thus one entry in m_requests.
    static quint64 count = 0;
    return QStringLiteral("vorlent_%1").arg(++count);
}

// An object path sent as "o", or as "s" (xdg-desktop-portal 1.16 sends the
// session handle as a string).
QString pathText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    // On the bus this is the structure (sa{sv}): the id first, then the properties. The reading
    // operator below must take the fields in the same order.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

PortalShortcuts::PortalShortcuts(const HotkeyBindings &bindings, bool keyboardToo)
    : m_bindings(bindings), m_keyboardToo(keyboardToo), m_bus(QDBusConnection::sessionBus())
{
    // Qt DBus can marshal the type and its list only once both are registered, so this comes
    // before a call can carry wantedShortcuts().
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!m_bus.isConnected()) {
        giveUp(QStringLiteral("there is no session bus"));
        return;
    }
    m_portalWatcher = new QDBusServiceWatcher(PortalService, m_bus,
                                              QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_portalWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                portalOwnerChanged(oldOwner, newOwner);
            });
    // Every program on the bus gets every session's presses (1.16 sends them
    // to all): onActivated keeps those of our own session.
    m_bus.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
    m_bus.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("ShortcutsChanged"),
                  this, SLOT(onShortcutsChanged(QDBusMessage)));
    probe();
}

PortalShortcuts::~PortalShortcuts()
{
    closeSession();
}

QList<PortalShortcut> PortalShortcuts::wantedShortcuts() const
{
    // The action's name as id, its description, and its key in the XDG
    // shortcut syntax; an unbound action asks for no key.
    QList<PortalShortcut> shortcuts;
    // The id is the action's name because hotkeyActionNamed turns it back into an action in
    // onActivated and showBound. Unbound actions are sent too, with a description alone, so the
    // desktop still learns of them.
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        QVariantMap properties{{QStringLiteral("description"), info.description.toString()}};
        if (const QString trigger = xdgShortcutTrigger(m_bindings.chord(info.action));
            !trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        shortcuts.append({info.name.toString(), properties});
    }
    return shortcuts;
}

void PortalShortcuts::probe()
{
    // Asked without waiting: the program starts whatever the portal does.
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << ShortcutsInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, ProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_generation](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // giveUp, lose and bindAgain raise m_generation. If the call went out at 3 and a
                // portal change has made it 4, this reply belongs to an abandoned chain, and a
                // newer probe may be running.
                if (generation != m_generation)
                    return;
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // Only a missing service is worth waiting for. Other errors, a timeout among them,
                // leave m_waitForPortal false, so a portal that appears later does not start a new
                // attempt.
                if (reply.isError()) {
                    // No portal yet: bind when one comes.
                    if (reply.error().type() == QDBusError::ServiceUnknown)
                        giveUp(QStringLiteral("there is no desktop portal"), true);
                    else
                        giveUp(QStringLiteral("the desktop portal offers no global shortcuts (%1)")
                                   .arg(reply.error().message()));
                    return;
                }
                if (reply.value().variant().toUInt() < 1) {
                    giveUp(QStringLiteral("the desktop portal offers no global shortcuts"));
                    return;
                }
                createSession();
            });
}

void PortalShortcuts::createSession()
{
    // KDE Plasma 5.27 binds the shortcuts given here and ignores those of
    // BindShortcuts, so they go with both.
    const QVariantMap options{
        {QStringLiteral("session_handle_token"), SessionToken},
        {QStringLiteral("shortcuts"), QVariant::fromValue(wantedShortcuts())}};
    request(QStringLiteral("CreateSession"), {}, options,
            [this](uint response, const QVariantMap &results) {
                if (response != 0) {
                    giveUp(QStringLiteral("the desktop portal opened no session (answer %1)")
                               .arg(response));
                    return;
                }
                // The handle is the path of the session object. It is stored first because the
                // Closed subscription and listShortcuts both use it, and onActivated drops presses
                // until it is set.
                m_session = pathText(results.value(QStringLiteral("session_handle")));
                m_bus.connect(PortalService, m_session, SessionInterface, QStringLiteral("Closed"),
                              this, SLOT(onSessionClosed(QDBusMessage)));
                listShortcuts();
            });
}

void PortalShortcuts::listShortcuts()
{
    // Keys bound by an earlier run are listed here: then the desktop is not
    // asked again.
    request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session))}, {},
            [this](uint response, const QVariantMap &results) {
                const auto listed =
                    qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts")));
                // A failed listing counts as nothing listed and leads to binding, not to giving
                // up. Otherwise each action must be found by its id: with "start" listed and
                // "stop" not, all are sent to be bound. Listed ids that the program does not know
                // make no difference, and keys are not compared, so the desktop's choice stands.
                bool allListed = response == 0;
                for (const HotkeyActionInfo &info : hotkeyActions()) {
                    allListed = allListed && std::any_of(listed.cbegin(), listed.cend(),
                                                         [&](const PortalShortcut &shortcut) {
                                                             return shortcut.id == info.name;
                                                         });
                }
                if (allListed)
                    showBound(results.value(QStringLiteral("shortcuts")));
                else
                    bindShortcuts();
            });
}

void PortalShortcuts::bindShortcuts()
{
    // The desktop may show a dialog now. No time limit is set on the Response, so the user can
    // take as long as needed to confirm.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)),
             QVariant::fromValue(wantedShortcuts()), QString()},
            {}, [this](uint response, const QVariantMap &results) {
                // The user's refusal (1) and a failure (any other answer) differ only in the
                // notice: either way giveUp closes the session and does not wait for a portal.
                if (response == 0)
                    showBound(results.value(QStringLiteral("shortcuts")));
                else if (response == 1)
                    giveUp(QStringLiteral("the desktop's shortcuts were not confirmed"));
                else
                    giveUp(QStringLiteral("the desktop could not bind the shortcuts"));
            });
}

void PortalShortcuts::request(const QString &method, const QVariantList &arguments,
                              QVariantMap options, ResponseHandler handler)
{
    // The answer comes as a signal on the request's own object, whose path
    // follows from the token: listen there before asking.
    const QString token = nextToken();
    options.insert(QStringLiteral("handle_token"), token);
    const QString path = requestPath(token);
    m_bus.connect(PortalService, path, RequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    m_requests.insert(path, std::move(handler));

    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface, method);
    call.setArguments(arguments + QVariantList{options});
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, method, generation = m_generation](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                if (generation != m_generation)
                    return;
                // This reply only says whether the request was accepted and where its Response
                // will come; the result itself goes through onResponse.
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                if (reply.isError()) {
                    giveUp(QStringLiteral("the desktop portal refused %1 (%2)")
                               .arg(method, reply.error().message()));
                    return;
                }
                // A portal may choose another path; then the answer comes there.
                const QString handle = reply.value().path();
                // If the Response overtook this reply, onResponse has already taken the handler
                // and there is nothing left to move. Otherwise the subscription and the handler go
                // to the new path together, since onResponse looks the handler up by the signal's
                // path.
                if (handle != path && m_requests.contains(path)) {
                    m_bus.disconnect(PortalService, path, RequestInterface,
                                     QStringLiteral("Response"), this,
                                     SLOT(onResponse(QDBusMessage)));
                    m_bus.connect(PortalService, handle, RequestInterface,
                                  QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
                    m_requests.insert(handle, m_requests.take(path));
                }
            });
}

QString PortalShortcuts::requestPath(const QString &token) const
{
    // ":1.42" gives "1_42".
    QString sender = m_bus.baseService().mid(1);
    // With the token "vorlent_3" the whole path is
    // /org/freedesktop/portal/desktop/request/1_42/vorlent_3; mid(1) has dropped the colon.
    sender.replace(u'.', u'_');
    return PortalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

void PortalShortcuts::onResponse(const QDBusMessage &message)
{
    const QString path = message.path();
    m_bus.disconnect(PortalService, path, RequestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    // Taken out of the map before it runs: the handler may itself add a request or, through
    // giveUp, clear the map. A path no longer known gives an empty handler, and the answer is
    // dropped.
    const ResponseHandler handler = m_requests.take(path);
    const QVariantList arguments = message.arguments();
    if (!handler || arguments.size() < 2)
        return;
    handler(arguments.at(0).toUInt(), qdbus_cast<QVariantMap>(arguments.at(1)));
}

void PortalShortcuts::onActivated(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // Before a session exists m_session is empty, and an argument that holds no path would compare
    // equal to it, hence the separate check.
    if (m_session.isEmpty() || arguments.size() < 2 || pathText(arguments.at(0)) != m_session)
        return;
    if (const std::optional<HotkeyAction> action = hotkeyActionNamed(arguments.at(1).toString()))
        report(*action);
}

void PortalShortcuts::onShortcutsChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // While the chain is still running, its own last answer brings the keys; a change taken before
    // that would set Bound too early. Once Bound, showBound only refreshes the keys.
    if (m_state == State::Bound && arguments.size() >= 2 && pathText(arguments.at(0)) == m_session)
        showBound(arguments.at(1));
}

void PortalShortcuts::onSessionClosed(const QDBusMessage &)
{
    // The portal is there: a new session binds the keys again. A session
    // closed before it was bound is a refusal, not to be asked again.
    if (m_state == State::Bound)
        bindAgain();
    else
        giveUp(QStringLiteral("the desktop closed the session"));
}

void PortalShortcuts::portalOwnerChanged(const QString &oldOwner, const QString &newOwner)
{
    if (newOwner.isEmpty()) {
        if (m_state == State::Bound || m_state == State::Asking)
            lose(QStringLiteral("the desktop portal has gone"));
        return;
    }
    // Another portal replaced the one of our session (xdg-desktop-portal
    // --replace): the new one knows no session of ours. Or the portal is
    // back: bind again, unless the user refused.
    const bool replaced =
        !oldOwner.isEmpty() && (m_state == State::Bound || m_state == State::Asking);
    // If a portal first starts while the probe is waiting, the owner goes from none to ":1.9" in
    // the Asking state: nothing was replaced or lost, so the running probe goes on undisturbed. A
    // handover from ":1.5" to ":1.9" while Bound binds again.
    if (replaced || m_state == State::Lost || m_waitForPortal)
        bindAgain();
}

void PortalShortcuts::bindAgain()
{
    m_waitForPortal = false;
    ++m_generation;
    forgetSession();
    HotkeyStatus::instance().setDesktop(false, {});
    setState(State::Asking);
    probe();
}

void PortalShortcuts::showBound(const QVariant &shortcuts)
{
    QList<DesktopShortcut> bound;
    // Shortcuts with an unknown id are left out; one without a trigger_description stays in with
    // an empty trigger. The list may end up empty, and the state still becomes Bound.
    for (const PortalShortcut &shortcut : qdbus_cast<QList<PortalShortcut>>(shortcuts)) {
        if (const std::optional<HotkeyAction> action = hotkeyActionNamed(shortcut.id)) {
            bound.append(
                {*action,
                 shortcut.properties.value(QStringLiteral("trigger_description")).toString()});
        }
    }
    HotkeyStatus::instance().setDesktop(true, bound);
    HotkeyStatus::instance().setNotice({});
    setState(State::Bound);
}

void PortalShortcuts::giveUp(const QString &reason, bool waitForPortal)
{
    m_waitForPortal = waitForPortal;
    // Method replies still under way are ignored from now on, so a late error cannot replace the
    // notice set below.
    ++m_generation;
    // A session opened for nothing is closed, so the desktop keeps none of ours.
    closeSession();
    HotkeyStatus &status = HotkeyStatus::instance();
    status.setDesktop(false, {});
    status.setNotice(
        m_keyboardToo
            ? QStringLiteral("hotkeys act only while an X11 window (most games) is in front: "
                             "%1. To use them everywhere, bind the commands %2 in your "
                             "desktop's shortcut settings.")
                  .arg(reason, hotkeyCommandList())
            : QStringLiteral("system-wide hotkeys are off: %1. Bind the commands %2 in your "
                             "desktop's shortcut settings instead.")
                  .arg(reason, hotkeyCommandList()));
    setState(State::Unavailable);
}

void PortalShortcuts::lose(const QString &reason)
{
    // The portal that held the session is gone, so no Close is sent. The Lost state alone makes
    // portalOwnerChanged bind again; m_waitForPortal is not needed for it.
    ++m_generation;
    forgetSession();
    HotkeyStatus &status = HotkeyStatus::instance();
    status.setDesktop(false, {});
    status.setNotice(QStringLiteral("the desktop's shortcuts stopped: %1. They are bound again "
                                    "when it comes back.")
                         .arg(reason));
    setState(State::Lost);
}

void PortalShortcuts::setState(State state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a slot that calls state() sees the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void PortalShortcuts::closeSession()
{
    // Sent before forgetSession clears the path it is addressed to. No reply is awaited, which
    // also suits the destructor.
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(PortalService, m_session, SessionInterface,
                                                  QStringLiteral("Close")));
    forgetSession();
}

void PortalShortcuts::forgetSession()
{
    // The map's keys are the request paths, so the subscriptions are undone while it is still
    // filled. Clearing it is what drops later Responses, since onResponse checks no generation.
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        m_bus.disconnect(PortalService, it.key(), RequestInterface, QStringLiteral("Response"),
                         this, SLOT(onResponse(QDBusMessage)));
    }
    m_requests.clear();
    if (!m_session.isEmpty()) {
        m_bus.disconnect(PortalService, m_session, SessionInterface, QStringLiteral("Closed"), this,
                         SLOT(onSessionClosed(QDBusMessage)));
        m_session.clear();
    }
}
