#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace ui {

// What the window system has of a window now, asked of it directly. A
// window manager that moves a window (at the end of the installer's drag)
// need not tell the window, and Qt keeps the place it last asked for or
// heard of: the X server knows where the window stands.

// The window's own rectangle on the screen (inside the manager's frame), as
// the X server has it; none elsewhere, or when it cannot tell.
std::optional<QRect> WindowOnScreen(const QWidget *window);

// Whether a mouse button is held down, as the X server has it whatever
// window grabbed the mouse (a window manager does while it drags a frame);
// false elsewhere, or when it cannot tell.
bool MouseButtonHeld();

} // namespace ui
