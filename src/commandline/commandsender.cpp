#include "commandsender.h"

#include "programinfo.h"

#include <cstdio>
#include <dbus/dbus.h>
#include <string>

namespace {

// Long enough for a program that is busy starting; a program that has hung
// does not hold the caller for long.
constexpr int CommandTimeoutMs = 5000;

void say(const std::string &line)
{
    std::fprintf(stderr, "vorlent: %s\n", line.c_str());
}

// Whether the program took the command; says why not when it did not.
bool sendCommand(DBusConnection *bus, HotkeyAction action)
{
    const std::string method(hotkeyActionName(action).method);
    DBusMessage *call = dbus_message_new_method_call(VORLENT_APP_ID, HotkeyCommandsPath,
                                                     HotkeyCommandsInterface, method.c_str());
    if (!call) {
        say("out of memory");
        return false;
    }
    // Commands go to a running program and never start one.
    dbus_message_set_auto_start(call, false);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply =
        dbus_connection_send_with_reply_and_block(bus, call, CommandTimeoutMs, &error);
    dbus_message_unref(call);
    if (reply) {
        dbus_message_unref(reply);
        return true;
    }
    if (dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
        dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER))
        say("Vorlent is not running");
    else if (dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) ||
             dbus_error_has_name(&error, DBUS_ERROR_DISCONNECTED))
        say(std::string("Vorlent did not take the command (it is ending, or busy): ") +
            error.message);
    else
        say(std::string("Vorlent refused the command: ") + error.message);
    dbus_error_free(&error);
    return false;
}

} // namespace

int sendCommands(const std::vector<HotkeyAction> &commands)
{
    DBusError error;
    dbus_error_init(&error);
    // A connection of this command's own, closed at the end, so that libdbus
    // keeps nothing behind.
    DBusConnection *bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        say(std::string("cannot reach the session bus, so no running Vorlent either (") +
            error.message + ")");
        dbus_error_free(&error);
        return 1;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    int code = 0;
    for (HotkeyAction command : commands) {
        if (!sendCommand(bus, command)) {
            code = 1;
            break;
        }
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    dbus_shutdown();
    return code;
}
