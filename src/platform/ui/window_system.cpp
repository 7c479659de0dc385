/*
 * Asks the X server directly, over Qt's own connection, where a window stands and whether a mouse
 * button is down. X11Connection is null off X11 or before the application object exists, and both
 * queries then give their "cannot tell" answer, as they do when any reply fails.
 */
#include "platform/ui/window_system.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ui {
namespace {

// xcb replies are allocated with malloc and owned by the caller; pairing each with free releases
// it on every return path.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The program's own connection to the X server; none on another platform.
xcb_connection_t *X11Connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

std::optional<QRect> WindowOnScreen(const QWidget *window)
{
    xcb_connection_t *connection = X11Connection();
    // Testing WA_WState_Created first keeps winId() from creating a native window just for this
    // query.
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    // Only the size and the root are used from this reply: its x and y are relative to the parent,
    // which is the manager's frame once the window is reparented.
    const Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    const Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                        nullptr),
        &std::free);
    if (!origin)
        return std::nullopt;
    // In the program's units where Qt scales the screen's pixels.
    const qreal ratio = window->devicePixelRatioF();
    // With a ratio of 2, an origin of (200, 100) and a size of 800 by 600 pixels, the result is
    // QRect(100, 50, 400, 300).
    return QRectF(origin->dst_x / ratio, origin->dst_y / ratio, geometry->width / ratio, geometry->height / ratio)
        .toRect();
}

bool MouseButtonHeld()
{
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Owned<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr), &std::free);
    constexpr uint16_t Buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3 |
                                 XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return pointer && (pointer->mask & Buttons);
}

} // namespace ui
