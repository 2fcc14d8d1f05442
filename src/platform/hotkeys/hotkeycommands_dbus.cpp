// The commands on the session bus, under the application id
// (VORLENT_APP_ID), as the action table names them (HotkeyCommandsPath,
// HotkeyCommandsInterface and a method per action). Whoever may use the
// user's session bus may press these buttons; nothing else is there.

#include "hotkeycommands.h"

#include "platform/hotkeys/hotkeyaction.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "programinfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>

namespace {

const QString ObjectPath = QString::fromLatin1(HotkeyCommandsPath);
const QString Interface = QString::fromLatin1(HotkeyCommandsInterface);
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The method of an action: "SwitchTeam" for switch-team.
QString hotkeyCommandMethod(HotkeyAction action)
{
    const std::string_view method = hotkeyActionName(action).method;
    return QString::fromLatin1(method.data(), qsizetype(method.size()));
}

std::optional<HotkeyAction> actionOfMethod(const QString &method)
{
    for (const HotkeyActionName &named : hotkeyActionNames) {
        if (hotkeyCommandMethod(named.action) == method)
            return named.action;
    }
    return std::nullopt;
}

// The object has no properties. Qt's own answer on org.freedesktop.DBus.Properties,
// which its introspection lists, knows only the properties of exported
// QObjects and refuses the interface of a virtual object; so the object gives
// it: no properties for GetAll, an error for Get and Set.
bool answerProperties(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    if (member == u"GetAll") {
        connection.send(message.createReply(QVariant::fromValue(QVariantMap())));
    } else if (member == u"Get" || member == u"Set") {
        connection.send(message.createErrorReply(
            QDBusError::UnknownProperty, QStringLiteral("%1 has no properties").arg(ObjectPath)));
    } else {
        return false;
    }
    return true;
}

} // namespace

// The object of the commands on the bus.
class HotkeyCommandService::Channel : public QDBusVirtualObject
{
public:
    ~Channel() override { stop(); }

    // Exports the object, then takes the bus name, so that a name with an
    // owner means commands are taken. The name is never taken from another
    // owner nor queued for.
    QString start();
    void stop();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    bool m_nameTaken = false;
    bool m_objectExported = false;
};

HotkeyCommandService::HotkeyCommandService() : m_channel(std::make_unique<Channel>()) {}

HotkeyCommandService::~HotkeyCommandService() = default;

QString HotkeyCommandService::start()
{
    return m_channel->start();
}

void HotkeyCommandService::stop()
{
    m_channel->stop();
}

QString HotkeyCommandService::Channel::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("there is no session bus (%1)").arg(bus.lastError().message());
    m_objectExported = bus.registerVirtualObject(ObjectPath, this);
    if (!m_objectExported)
        return QStringLiteral("cannot export %1").arg(ObjectPath);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QStringLiteral(VORLENT_APP_ID),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    m_nameTaken = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_nameTaken) {
        stop();
        return reply.isValid() ? QStringLiteral("another program owns the session bus name %1")
                                     .arg(QStringLiteral(VORLENT_APP_ID))
                               : reply.error().message();
    }
    return {};
}

void HotkeyCommandService::Channel::stop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_nameTaken)
        bus.interface()->unregisterService(QStringLiteral(VORLENT_APP_ID));
    if (m_objectExported)
        bus.unregisterObject(ObjectPath);
    m_nameTaken = m_objectExported = false;
}

QString HotkeyCommandService::Channel::introspect(const QString &) const
{
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(Interface);
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        xml += QStringLiteral("  <method name=\"%1\">\n"
                              "    <annotation name=\"org.freedesktop.DBus.Description\" "
                              "value=\"%2\"/>\n"
                              "  </method>\n")
                   .arg(hotkeyCommandMethod(info.action), info.description.toString());
    }
    return xml + QStringLiteral("</interface>\n");
}

bool HotkeyCommandService::Channel::handleMessage(const QDBusMessage &message,
                                         const QDBusConnection &connection)
{
    // Introspection is Qt's, also when a call names no interface (D-Bus lets
    // a caller leave it out): such a call is ours only by the name of one of
    // our methods or of Properties'.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const std::optional<HotkeyAction> action = actionOfMethod(message.member());
    if (message.interface() == PropertiesInterface || (message.interface().isEmpty() && !action))
        return answerProperties(message, connection);
    if (message.interface().isEmpty() ? !action : message.interface() != Interface)
        return false;
    if (!action || !message.arguments().isEmpty() || message.path() != ObjectPath) {
        QStringList methods;
        for (const HotkeyActionInfo &info : hotkeyActions())
            methods.append(hotkeyCommandMethod(info.action));
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod, QStringLiteral("%1 takes only %2, with no arguments")
                                           .arg(Interface, methods.join(QStringLiteral(", ")))));
        return true;
    }
    // The answer goes first: the action may open a message box and wait for
    // the user.
    connection.send(message.createReply());
    if (const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::existing())
        hotkeys->activate(*action);
    return true;
}
