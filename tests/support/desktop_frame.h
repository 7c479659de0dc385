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
#include <xcb/xtest.h>

#include <QList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>

struct DesktopFrame {
    QRect frame;
    QRect area;
    bool framed = false; // within a window manager's frame (always, offscreen)
    xcb_window_t window = XCB_WINDOW_NONE; // the frame's own, on X11
    QSize client; // the window's own size inside the frame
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

// A request to the window manager about a window, as a pager, a task bar
// or the window's frame sends it (X11 only).
inline void AskWindowManager(const QWidget *window, const char *request, std::initializer_list<uint32_t> data)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = Atom(c, request);
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

// Asks the window manager to move a window's frame to `corner`, as the user
// does with the mouse (X11 only).
inline void MoveByHand(const QWidget *window, QPoint corner)
{
    // North-west gravity (the frame's top left), x and y given, from the user.
    AskWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                     {1 | (1 << 8) | (1 << 9) | (2 << 12), uint32_t(corner.x()), uint32_t(corner.y())});
}

// Asks the window manager to minimise a window, as its frame's button does,
// or to show it again, as a task bar does (X11 only).
inline void MinimiseByHand(const QWidget *window)
{
    AskWindowManager(window, "WM_CHANGE_STATE", {3}); // IconicState
}

inline void RestoreByHand(const QWidget *window)
{
    AskWindowManager(window, "_NET_ACTIVE_WINDOW", {2}); // from a pager or task bar, the user's doing
}

// The mouse as the installer moves it, through the X server's test
// extension: the pointer to `to`, then the left button pressed or released
// there (X11 only).
inline void FakePointer(QPoint to)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(c), int16_t(to.x()), int16_t(to.y()), 0);
    xcb_flush(c);
}

inline void FakeLeftButton(bool pressed)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    xcb_test_fake_input(c, pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                        0);
    xcb_flush(c);
}

inline DesktopFrame FrameOnDesktop(const QWidget *window)
{
    if (!OnX11())
        return {window->frameGeometry(), window->screen()->availableGeometry(), true, XCB_WINDOW_NONE, window->size()};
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
    found.window = top;
    const Owned<xcb_get_geometry_reply_t> own(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->winId())), nullptr), &std::free);
    if (own)
        found.client = QSize(own->width, own->height);
    if (geometry) {
        const int border = geometry->border_width;
        found.frame = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }
    found.area = WorkArea(c, root);
    return found;
}

// What the X server told of the frames on the desktop since the recorder
// began: where each frame stood when it was mapped, and where it went after
// (X11 only; empty elsewhere). A window drawn at one place and moved soon
// after shows twice to the installer.
class FrameMapRecorder {
public:
    FrameMapRecorder()
    {
        if (!OnX11())
            return;
        using namespace desktop_frame_detail;
        xcb_connection_t *c = Connection();
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(c, Root(c), XCB_CW_EVENT_MASK, events);
        xcb_flush(c);
    }

    // The geometries `frame` had from its last mapping on, the first as it
    // was mapped; none when it was not mapped since the recorder began.
    QList<QRect> sinceMapped(xcb_window_t frame)
    {
        take();
        QList<QRect> seen;
        std::optional<QRect> current;
        for (const Change &change : m_changes) {
            if (change.window != frame)
                continue;
            if (change.kind == Change::Mapped) {
                seen.clear();
                if (current)
                    seen << *current;
            } else {
                current = change.geometry;
                if (!seen.isEmpty() && seen.last() != *current)
                    seen << *current;
            }
        }
        return seen;
    }

private:
    struct Change {
        enum Kind { Geometry, Mapped } kind;
        xcb_window_t window;
        QRect geometry;
    };

    // The events come on the connection that queries the frames.
    void take()
    {
        if (!OnX11())
            return;
        using namespace desktop_frame_detail;
        xcb_connection_t *c = Connection();
        xcb_flush(c);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const Owned<xcb_generic_event_t> owned(event, &std::free);
            switch (event->response_type & 0x7F) {
            case XCB_CREATE_NOTIFY: {
                const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
                m_changes.push_back({Change::Geometry, e->window,
                                     QRect(e->x, e->y, e->width + 2 * e->border_width, e->height + 2 * e->border_width)});
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
                m_changes.push_back({Change::Geometry, e->window,
                                     QRect(e->x, e->y, e->width + 2 * e->border_width, e->height + 2 * e->border_width)});
                break;
            }
            case XCB_MAP_NOTIFY:
                m_changes.push_back(
                    {Change::Mapped, reinterpret_cast<const xcb_map_notify_event_t *>(event)->window, QRect()});
                break;
            default:
                break;
            }
        }
    }

    QList<Change> m_changes;
};
