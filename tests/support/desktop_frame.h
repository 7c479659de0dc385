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

inline QRect WorkArea(xcb_connection_t *c, xcb_window_t root)
{
    static const char name[] = "_NET_WORKAREA";
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return {};
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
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
    return WorkArea(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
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
        const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr),
                                                 &std::free);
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
