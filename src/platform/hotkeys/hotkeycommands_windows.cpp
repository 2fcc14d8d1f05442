// The commands as window messages (keys/commandwindow.h): a hidden
// message-only window of the program, which the `vorlent` command finds by
// class and title and sends WM_COPYDATA naming the action. Window messages
// reach only the windows of the sender's own desktop, so the channel stays
// within the user's session; no port or pipe is opened. The window lives on
// the GUI thread, whose message loop is Qt's, so a command is answered there
// and its action queued for the event loop.

#include "hotkeycommands.h"

#include "keys/commandwindow.h"
#include "platform/hotkeys/hotkeydispatcher.h"

#include <QCoreApplication>
#include <optional>
#include <windows.h>

namespace {

std::optional<HotkeyAction> actionNamed(std::string_view name)
{
    for (const HotkeyActionName &named : hotkeyActionNames) {
        if (named.name == name)
            return named.action;
    }
    return std::nullopt;
}

LRESULT CALLBACK commandWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
    if (!data || data->dwData != CommandCopyDataTag)
        return 0;
    const std::optional<HotkeyAction> action =
        actionNamed({static_cast<const char *>(data->lpData), data->cbData});
    if (!action)
        return CommandUnknown;
    // The answer goes first: the action may open a message box and wait for
    // the user.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [action = *action] {
            if (const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::existing())
                hotkeys->activate(action);
        },
        Qt::QueuedConnection);
    return CommandTaken;
}

HINSTANCE module()
{
    return GetModuleHandleW(nullptr);
}

} // namespace

class HotkeyCommandService::Channel
{
public:
    ~Channel() { stop(); }

    QString start()
    {
        if (m_window)
            return {};
        if (FindWindowExW(HWND_MESSAGE, nullptr, CommandWindowClass, CommandWindowTitle))
            return QStringLiteral("another program takes them");
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = commandWindowProcedure;
        windowClass.hInstance = module();
        windowClass.lpszClassName = CommandWindowClass;
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return QStringLiteral("cannot register the command window (error %1)")
                .arg(GetLastError());
        m_window = CreateWindowExW(0, CommandWindowClass, CommandWindowTitle, 0, 0, 0, 0, 0,
                                   HWND_MESSAGE, nullptr, module(), nullptr);
        if (!m_window)
            return QStringLiteral("cannot make the command window (error %1)").arg(GetLastError());
        return {};
    }

    void stop()
    {
        if (!m_window)
            return;
        DestroyWindow(m_window);
        m_window = nullptr;
        UnregisterClassW(CommandWindowClass, module());
    }

private:
    HWND m_window = nullptr;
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
