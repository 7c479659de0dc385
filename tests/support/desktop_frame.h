#pragma once

// Where a window stands on the desktop, as the display has it. Under X11
// (QT_QPA_PLATFORM=xcb) it is read from the X server on a connection of its
// own: the frame is the window's ancestor that the root window holds (the
// window manager's frame, once it has framed the window), the area is the
// window manager's work area (_NET_WORKAREA), what its panels leave. On
// Qt's offscreen platform both are Qt's own.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

struct DesktopFrame {
    QRect frame;
    QRect area;
    bool framed = false; // within a window manager's frame (always, offscreen)
};

inline bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace desktop_frame_detail {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

inline xcb_connection_t *Connection()
{
    static xcb_connection_t *const connection = xcb_connect(nullptr, nullptr);
    return connection;
}

inline xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

inline xcb_window_t Root(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

inline QRect WorkArea(xcb_connection_t *c, xcb_window_t root)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, Atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return {};
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

} // namespace desktop_frame_detail

// The work area of the display's first screen.
inline QRect DesktopWorkArea()
{
    if (!OnX11())
        return QGuiApplication::primaryScreen()->availableGeometry();
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    return WorkArea(c, Root(c));
}

// Asks the window manager to move a window's frame to `corner`, as the user
// does with the mouse (X11 only).
inline void MoveByHand(const QWidget *window, QPoint corner)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = Atom(c, "_NET_MOVERESIZE_WINDOW");
    // North-west gravity (the frame's top left), x and y given, from the user.
    message.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
    message.data.data32[1] = uint32_t(corner.x());
    message.data.data32[2] = uint32_t(corner.y());
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

inline DesktopFrame FrameOnDesktop(const QWidget *window)
{
    if (!OnX11())
        return {window->frameGeometry(), window->screen()->availableGeometry(), true};
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    DesktopFrame found;
    xcb_window_t top = xcb_window_t(window->winId());
    xcb_window_t root = XCB_WINDOW_NONE;
    for (;;) {
        const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr), &std::free);
        if (!tree)
            return found;
        root = tree->root;
        if (tree->parent == tree->root)
            break;
        top = tree->parent;
        found.framed = true;
    }
    const Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr),
                                                   &std::free);
    if (geometry) {
        const int border = geometry->border_width;
        found.frame = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }
    found.area = WorkArea(c, root);
    return found;
}
