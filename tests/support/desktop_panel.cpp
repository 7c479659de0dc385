// A desktop's panel for the tests that run under a window manager: a dock
// window along the bottom of the screen that reserves its height, as a task
// bar does. It waits for the window manager, docks, waits until the manager's
// work area leaves the panel out, prints "ready" and stays until it is ended.
//
//   desktop_panel [height]      (30 pixels unless told)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property of `window`; none when it is not set.
std::vector<uint32_t> Values(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 64),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool IsSet(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 0),
                               nullptr),
        &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

void SetValues(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
               const std::vector<uint32_t> &values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32, uint32_t(values.size()),
                        values.data());
}

// Polls until `done` holds, for `seconds` at most: the window manager
// answers in its own time.
template <class Condition>
bool WaitFor(Condition done, int seconds)
{
    for (int tries = 0; tries < seconds * 100; ++tries) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const int height = argc > 1 ? std::atoi(argv[1]) : 30;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "desktop_panel: no display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    const int width = screen->width_in_pixels;
    const int bottom = screen->height_in_pixels;

    const xcb_atom_t managerCheck = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (!WaitFor([&] { return IsSet(connection, root, managerCheck); }, 30)) {
        std::fprintf(stderr, "desktop_panel: no window manager\n");
        return 1;
    }

    const xcb_window_t panel = xcb_generate_id(connection);
    const uint32_t background[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, panel, root, 0, int16_t(bottom - height), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      background);
    SetValues(connection, panel, Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
              {Atom(connection, "_NET_WM_WINDOW_TYPE_DOCK")});
    // left, right, top, bottom, then the start and end of each along its edge.
    SetValues(connection, panel, Atom(connection, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
              {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, uint32_t(width - 1)});
    SetValues(connection, panel, Atom(connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, {0, 0, 0, uint32_t(height)});
    // Its place and size are the panel's own (user-given), so that a manager
    // that places new windows keeps it along the bottom, not in the middle
    // of the screen over the windows the tests check (openbox does so).
    // WM_SIZE_HINTS: flags (USPosition, USSize, PPosition, PSize), x, y,
    // width, height, then the fields the flags leave unset.
    SetValues(connection, panel, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
              {1 | 2 | 4 | 8, 0, uint32_t(bottom - height), uint32_t(width), uint32_t(height), 0, 0, 0, 0, 0, 0, 0, 0,
               0, 0, 0, 0, 0});

    // _NET_WORKAREA: x, y, width and height of the first desktop's area. A
    // manager names itself before it takes the windows already there, and
    // may miss one shown meanwhile: the panel is shown again until it is
    // seen.
    const xcb_atom_t workArea = Atom(connection, "_NET_WORKAREA");
    const auto reserved = [&] {
        const std::vector<uint32_t> area = Values(connection, root, workArea);
        return area.size() >= 4 && int(area[1] + area[3]) <= bottom - height;
    };
    bool docked = false;
    for (int showing = 0; showing < 6 && !docked; ++showing) {
        xcb_unmap_window(connection, panel);
        xcb_map_window(connection, panel);
        xcb_flush(connection);
        docked = WaitFor(reserved, 5);
    }
    if (!docked) {
        std::fprintf(stderr, "desktop_panel: the window manager keeps no room for the panel\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection))
        std::free(event);
    return 0;
}
