// The countdown over games on X11. Qt makes the window itself from its flags
// (override-redirect, empty input shape, no focus); what Qt does not tell is
// whether a compositing manager runs, so this asks the X server on Qt's own
// connection.

#include "overlaysupport.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <class T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *qtConnection()
{
    // Under the offscreen platform the native interface may exist without a
    // connection.
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb")
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The X screen that Qt uses: the one that DISPLAY names.
int defaultScreen()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return screen;
}

} // namespace

QString overlayUnavailableReason()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"xcb")
        return {};
    if (platform.startsWith(u"wayland"))
        return QStringLiteral("On a Wayland session no program may put a window above a "
                              "full-screen game; it works in an X11 session.");
    return QStringLiteral("It needs an X11 desktop.");
}

void keepOverlayWindowAside(QWindow *) {}

QString overlayLimitation()
{
    return {};
}

bool compositorRunning()
{
    xcb_connection_t *connection = qtConnection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreen());
    // An atom that was never made was never owned.
    const XcbPointer<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
        nullptr)};
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const XcbPointer<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr)};
    return owner && owner->owner != XCB_NONE;
}
