#pragma once

#include <QMargins>

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace ui {

// Every window of the program (forms, dialogs, message boxes, previews, the
// main window) stands whole inside the available area of its screen, what
// the task bar and the panels leave of it: centred there at the size it
// settles at, or on the window that owns it where the form asks for that,
// or where the program put it before showing it. A window larger than the
// area is made to fit when it can be resized. It is placed when it is
// shown, and again whenever its size changes (a set-up that fits a grid, a
// page that grows, a box that wraps its text) or a window manager's frame
// comes or changes, which happens after the first showing: until the user
// moves or resizes it, it is centred again; once the user has, its centre
// is kept, its frame inside the area (its top left first, where the title
// bar is, when it has grown larger than the area). A window the program
// resizes while the installer drags it is brought inside once the drag has
// ended, as the window system has it at rest with no mouse button held,
// whatever the window manager told. What the user does to a window is
// otherwise left alone.
// The application object follows every event through FollowWindowEvent, so
// no form places itself.

enum class Centring {
    Screen, // on the available area of its screen
    Owner,  // on the window that owns it
};

// Where the window is centred when it opens; Screen unless set.
void SetCentring(QWidget *window, Centring centring);

// The window manager's frame around a window as the window system has it
// now; none before the manager has framed the window, nor while it is still
// laying out a frame it has just made.
QMargins FrameMargins(const QWidget *window);

// Centres a shown window again, as when it opened.
void CentreWindow(QWidget *window);

// Delivers an event through `deliver`, then places the top-level window it
// concerns: on its showing, a resize the program made, or what the window
// system reports of it. Gives what `deliver` gave.
bool FollowWindowEvent(QObject *receiver, const QEvent *event, const std::function<bool()> &deliver);

} // namespace ui
