/*
 * Carries hotkey actions over the D-Bus session bus, with both ends of the channel here. The
 * service exports a virtual object under the application id, matches each incoming method name to
 * an action, replies, and hands the action to the hotkey backend. The sending side makes a
 * blocking call to that name and sorts the reply into a CommandResult. Both ends derive method
 * names from the action table through hotkeyCommandMethod, so they agree without a list of their
 * own.
 */
#include "hotkeycommands.h"

#include "platform/hotkeys/hotkeybackend.h"
#include "programinfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

// Long enough for a program that is busy starting; a program that has hung
// does not hold the caller for long.
constexpr int CommandTimeoutMs = 5000;

// Searches by building each action's method name again, so a match is exact and case-sensitive:
// "SwitchTeam" is found, "switch-team" is not.
std::optional<HotkeyAction> actionOfMethod(const QString &method)
{
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        if (hotkeyCommandMethod(info.action) == method)
            return info.action;
    }
    return std::nullopt;
}

} // namespace

QString hotkeyCommandMethod(HotkeyAction action)
{
    // D-Bus member names cannot hold a hyphen, so the words are joined with capitals:
    // "switch-team" splits into "switch" and "team" and gives "SwitchTeam".
    QString method;
    for (QStringView word : hotkeyActionInfo(action).name.split(u'-')) {
        // A doubled or trailing hyphen yields an empty word, which has no first character to take.
        if (!word.isEmpty())
            method += word.first(1).toString().toUpper() + word.sliced(1).toString();
    }
    return method;
}

HotkeyCommandService::~HotkeyCommandService()
{
    // The bus name is not tied to this object's lifetime; without this it would stay taken for as
    // long as the connection lasts.
    stop();
}

QString HotkeyCommandService::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("there is no session bus (%1)").arg(bus.lastError().message());
    // The object is exported before the name is taken, so a caller that finds the name owned also
    // finds the object behind it.
    m_objectExported = bus.registerVirtualObject(HotkeyCommandsPath, this);
    if (!m_objectExported)
        return QStringLiteral("cannot export %1").arg(HotkeyCommandsPath);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QStringLiteral(VORLENT_APP_ID),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    m_nameTaken = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_nameTaken) {
        // Withdraws the object exported above. m_nameTaken is false here, so the name is left to
        // its owner.
        stop();
        return reply.isValid() ? QStringLiteral("another program owns the session bus name %1")
                                     .arg(QStringLiteral(VORLENT_APP_ID))
                               : reply.error().message();
    }
    return {};
}

void HotkeyCommandService::stop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The flags limit this to what start obtained, and clearing them makes a second call harmless,
    // such as the destructor's after an explicit stop.
    if (m_nameTaken)
        bus.interface()->unregisterService(QStringLiteral(VORLENT_APP_ID));
    if (m_objectExported)
        bus.unregisterObject(HotkeyCommandsPath);
    m_nameTaken = m_objectExported = false;
}

QString HotkeyCommandService::introspect(const QString &) const
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(HotkeyCommandsInterface);
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        // Both values go into one arg call, so a percent sign in a description is not taken for a
        // placeholder.
        xml += QStringLiteral("  <method name=\"%1\">\n"
                              "    <annotation name=\"org.freedesktop.DBus.Description\" "
                              "value=\"%2\"/>\n"
                              "  </method>\n")
                   .arg(hotkeyCommandMethod(info.action), info.description.toString());
    }
    return xml + QStringLiteral("</interface>\n");
}

// Returning false leaves the message to Qt; true means that a reply, possibly an error, has been
// sent from here.
bool HotkeyCommandService::handleMessage(const QDBusMessage &message,
                                         const QDBusConnection &connection)
{
    // Introspection and the other standard interfaces are Qt's.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        (!message.interface().isEmpty() && message.interface() != HotkeyCommandsInterface))
        return false;
    const std::optional<HotkeyAction> action = actionOfMethod(message.member());
    if (!action || !message.arguments().isEmpty() || message.path() != HotkeyCommandsPath) {
        // The error lists the valid methods, so a caller with a wrong name learns the right ones.
        QStringList methods;
        for (const HotkeyActionInfo &info : hotkeyActions())
            methods.append(hotkeyCommandMethod(info.action));
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("%1 takes only %2, with no arguments")
                .arg(HotkeyCommandsInterface, methods.join(QStringLiteral(", ")))));
        return true;
    }
    // The answer goes first: the action may open a message box and wait for
    // the user.
    connection.send(message.createReply());
    // The local shared pointer keeps the backend alive until activate returns. With no backend the
    // command does nothing, though its caller has already had a success reply.
    if (const std::shared_ptr<HotkeyBackend> backend = HotkeyBackend::existing())
        backend->activate(*action);
    return true;
}

// Blocks until the reply or the timeout. error is written only when the result is not Taken, and
// Taken means that the command was received, not that a control acted on it.
CommandResult sendHotkeyCommand(HotkeyAction action, QString &error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = QStringLiteral("cannot reach the session bus, so no running Vorlent either (%1)")
                    .arg(bus.lastError().message());
        return CommandResult::NotRunning;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral(VORLENT_APP_ID), HotkeyCommandsPath,
                                       HotkeyCommandsInterface, hotkeyCommandMethod(action));
    // Commands go to a running program and never start one.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CommandTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return CommandResult::Taken;
    const QString name = reply.errorName();
    // Both names mean that nobody owns the application id on the bus, so this is NotRunning rather
    // than Failed.
    if (name == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == u"org.freedesktop.DBus.Error.NameHasNoOwner") {
        error = QStringLiteral("Vorlent is not running");
        return CommandResult::NotRunning;
    }
    // Here the call got no answer, for example because CommandTimeoutMs ran out or the connection
    // was lost, which does not show that the program is absent.
    if (name == u"org.freedesktop.DBus.Error.NoReply" ||
        name == u"org.freedesktop.DBus.Error.Disconnected") {
        error = QStringLiteral("Vorlent did not take the command (it is ending, or busy): %1")
                    .arg(reply.errorMessage());
        return CommandResult::Failed;
    }
    // What remains is mostly an error reply, such as the UnknownMethod that handleMessage sends
    // when it has no such action.
    error = QStringLiteral("Vorlent refused the command: %1").arg(reply.errorMessage());
    return CommandResult::Failed;
}
