#include "platform/ui/window_placement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

const char *const CentringProperty = "varnelisCentring";
// The frame's top left where the placement last centred the window; none
// once the window stands where the program put it itself.
const char *const CentredAtProperty = "varnelisCentredAt";

// Moving or resizing a window sends events of its own, which are the
// placement's, not the program's.
bool placing = false;

bool IsPlaced(const QWidget *widget)
{
    if (!widget->isWindow() ||
        (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default: // lists and menus that pop up, tool tips, splash screens, the desktop
        return false;
    }
}

QRect AvailableArea(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A window that can be resized is made no larger than the area, frame
// included; a fixed one keeps its size.
void FitInto(QWidget *window, const QRect &area)
{
    const QSize decoration = window->frameGeometry().size() - window->size();
    const QSize fitted = window->size().boundedTo(area.size() - decoration).expandedTo(window->minimumSize());
    if (fitted != window->size())
        window->resize(fitted);
}

// Moves the window's frame to `corner`, or as near as keeps it inside the
// area; a frame larger than the area keeps its top left inside, where the
// title bar and the first controls are.
QPoint MoveFrame(QWidget *window, QPoint corner, const QRect &area)
{
    const QSize frame = window->frameGeometry().size();
    corner.setX(std::max(area.left(), std::min(corner.x(), area.x() + area.width() - frame.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.y() + area.height() - frame.height())));
    if (corner != window->frameGeometry().topLeft())
        window->move(corner); // a window's position is its frame's
    return corner;
}

void Centre(QWidget *window, const QRect &area)
{
    QRect around = area;
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && window->property(CentringProperty).toInt() == int(Centring::Owner))
        around = owner->frameGeometry();
    const QSize frame = window->frameGeometry().size();
    const QPoint corner(around.x() + (around.width() - frame.width()) / 2,
                        around.y() + (around.height() - frame.height()) / 2);
    window->setProperty(CentredAtProperty, MoveFrame(window, corner, area));
}

void PlaceShown(QWidget *window, const QRect &area)
{
    // A form that sets itself up when it is shown has changed its contents:
    // its size follows them before it is measured.
    if (QLayout *layout = window->layout())
        layout->activate();
    FitInto(window, area);
    if (window->testAttribute(Qt::WA_Moved)) {
        // Put somewhere by the program: kept there, inside the area.
        window->setProperty(CentredAtProperty, QVariant());
        MoveFrame(window, window->frameGeometry().topLeft(), area);
    } else {
        Centre(window, area);
    }
    // As a dialog does: the next showing places the window afresh, unless
    // the program moves it before.
    window->setAttribute(Qt::WA_Moved, false);
}

void FollowResize(QWidget *window, const QResizeEvent &event, const QRect &area)
{
    if (!window->isVisible() || !event.oldSize().isValid())
        return;
    const QVariant centredAt = window->property(CentredAtProperty);
    if (centredAt.isValid() && centredAt.toPoint() == window->frameGeometry().topLeft()) {
        // Still where it opened: centred at its new size.
        Centre(window, area);
        return;
    }
    const QSize change = event.oldSize() - window->size();
    MoveFrame(window, window->frameGeometry().topLeft() + QPoint(change.width() / 2, change.height() / 2), area);
}

} // namespace

void SetCentring(QWidget *window, Centring centring)
{
    window->setProperty(CentringProperty, int(centring));
}

void CentreWindow(QWidget *window)
{
    // A window not shown yet is centred when it is.
    const QRect area = AvailableArea(window);
    if (!area.isEmpty() && window->isVisible() && IsPlaced(window)) {
        const QScopedValueRollback guard(placing, true);
        Centre(window, area);
    }
}

void FollowWindowEvent(QObject *receiver, const QEvent *event)
{
    const QEvent::Type type = event->type();
    // The window system's own events (the user moving or resizing a window)
    // are left alone.
    if ((type != QEvent::Show && type != QEvent::Resize) || event->spontaneous() || placing ||
        !receiver->isWidgetType())
        return;
    auto *window = static_cast<QWidget *>(receiver);
    if (!IsPlaced(window))
        return;
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return;
    const QScopedValueRollback guard(placing, true);
    if (type == QEvent::Show)
        PlaceShown(window, area);
    else
        FollowResize(window, static_cast<const QResizeEvent &>(*event), area);
}

} // namespace ui
