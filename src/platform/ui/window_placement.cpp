#include "platform/ui/window_placement.h"

#include "platform/ui/program_fonts.h"
#include "platform/ui/window_system.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace ui {
namespace {

const char *const CentringProperty = "varnelisCentring";

// How often a window owed a place inside the area is looked at: the window
// is at rest when it stood at the same place two looks running.
constexpr int WatchIntervalMs = 100;
// Moves asked of a window manager that leaves the window where it is: it
// keeps the window there for reasons of its own.
constexpr int MostMovesAsked = 50;

// Moving or resizing a window sends events of its own, which are the
// placement's, not the program's.
bool placing = false;
// How many of the window system's reports of a window's geometry are being
// delivered.
int reportDepth = 0;

// What the placement knows of a shown window, kept beside it. A window
// manager frames a window after it is shown, and reports each geometry the
// window had on the way, late: the placement tells those reports from the
// installer's moves by the positions and sizes it has seen the program and
// itself give the window since it was shown.
class Placement : public QObject {
    Q_OBJECT
public:
    explicit Placement(QWidget *window);

    // Placed by the rules whenever its size or frame changes, until the
    // installer moves or resizes it.
    bool followed = true;
    // Centred, rather than kept where the program put it.
    bool centred = true;
    // Resized by the program since the window system last showed it whole
    // inside the area at rest: a window manager ignores the program's moves
    // while the installer drags the window, and need not tell where the drag
    // left it, so the watch asks the window system until the window stands
    // at rest with no mouse button held, then brings it inside. Only the
    // window system's present state settles it, never a report, which may
    // tell of a place from before the program's resize.
    bool owedInside = false;
    QTimer watch;
    std::optional<QRect> lastSeen; // by the watch, the window's own rectangle
    int movesAsked = 0; // by the watch
    // Minimised since it was shown.
    bool minimised = false;
    // The frame's margins it was last placed with.
    QMargins margins;
    QList<QPoint> positions; // of the frame
    QList<QSize> sizes;

    void see(const QRect &frame, const QSize &size)
    {
        Remember(positions, frame.topLeft());
        Remember(sizes, size);
    }

private:
    // The latest ones: a report comes soon after what it reports.
    template <class Value>
    static void Remember(QList<Value> &seen, const Value &value)
    {
        if (seen.contains(value))
            return;
        if (seen.size() == 32)
            seen.removeFirst();
        seen << value;
    }
};

void BringInsideAtRest(QWidget *window);

Placement::Placement(QWidget *window)
    : QObject(window)
{
    watch.setInterval(WatchIntervalMs);
    connect(&watch, &QTimer::timeout, this, [window] { BringInsideAtRest(window); });
}

Placement &PlacementOf(QWidget *window)
{
    auto *placement = window->findChild<Placement *>(QString(), Qt::FindDirectChildrenOnly);
    return placement ? *placement : *new Placement(window);
}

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

QRect Frame(const QWidget *window)
{
    return window->geometry().marginsAdded(FrameMargins(window));
}

// The width that shows a window's whole title in a window manager's title
// bar: the title in the managers' face, and beside it room for five buttons
// (menu, stick, minimise, maximise and close, as xfwm4 lays them out), each
// half again as wide as the face is high, and for the bar's ends and the
// frame's sides, as much again as two buttons.
int TitleWidth(const QWidget *window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return 0;
    const QFontMetrics metrics(WindowTitleFont());
    return metrics.horizontalAdvance(title) + 10 * metrics.height();
}

// A window that can be widened is made wide enough for its whole title,
// within the area.
void WidenForTitle(QWidget *window, const QRect &area)
{
    const QMargins margins = FrameMargins(window);
    const int width = std::min(TitleWidth(window), area.width() - margins.left() - margins.right());
    if (window->width() < width && window->maximumWidth() >= width)
        window->resize(width, window->height());
}

// A window that can be resized is made no larger than the area, frame
// included; a fixed one keeps its size.
void FitInto(QWidget *window, const QRect &area)
{
    const QMargins margins = FrameMargins(window);
    const QSize room = area.size() - QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize fitted = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != window->size())
        window->resize(fitted);
}

// The top left a frame of `frame` size takes to stand at `corner`, or as
// near as keeps it inside the area; a frame larger than the area keeps its
// top left inside, where the title bar and the first controls are.
QPoint InsideCorner(QPoint corner, QSize frame, const QRect &area)
{
    corner.setX(std::max(area.left(), std::min(corner.x(), area.x() + area.width() - frame.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.y() + area.height() - frame.height())));
    return corner;
}

// The window's own top left put at `position`: a move is placed by the
// program, which the placement is not. Qt would ask the window system for
// the new position with the size it last heard of, which may be one the
// window had on the way: the window's own size is asked with it.
void SetPosition(QWidget *window, QPoint position)
{
    const bool resized = window->testAttribute(Qt::WA_Resized);
    const bool moved = window->testAttribute(Qt::WA_Moved);
    const QRect geometry(position, window->size());
    if (QWindow *handle = window->windowHandle(); handle && handle->geometry() != geometry)
        handle->setGeometry(geometry);
    window->setGeometry(geometry);
    window->setAttribute(Qt::WA_Resized, resized);
    window->setAttribute(Qt::WA_Moved, moved);
}

// Moves the window's frame to `corner`, or as near as keeps it inside the
// area.
void MoveFrame(QWidget *window, QPoint corner, const QRect &area)
{
    const QMargins margins = FrameMargins(window);
    corner = InsideCorner(corner, Frame(window).size(), area);
    if (corner != Frame(window).topLeft())
        SetPosition(window, corner + QPoint(margins.left(), margins.top()));
}

// The program has resized the window: it is to stand inside the area once
// the window system has it at rest.
void OweInside(Placement &placement)
{
    placement.owedInside = true;
    placement.lastSeen.reset();
    placement.movesAsked = 0;
    placement.watch.start();
}

// The watch: once the window stands at rest at the program's size, no
// mouse button held (a window manager drags a frame while one is), it is
// brought inside the area from where the window system has it, whatever
// the manager told of the drag.
void BringInsideAtRest(QWidget *window)
{
    Placement &placement = PlacementOf(window);
    const QRect area = AvailableArea(window);
    if (!placement.owedInside || !window->isVisible() || !IsPlaced(window) || area.isEmpty()) {
        placement.watch.stop();
        return;
    }
    const QRect shown = WindowOnScreen(window).value_or(window->geometry());
    const bool atRest = placement.lastSeen == shown;
    placement.lastSeen = shown;
    if (!atRest || shown.size() != window->size() || MouseButtonHeld())
        return;
    const QMargins margins = FrameMargins(window);
    const QRect frame = shown.marginsAdded(margins);
    const QPoint inside = InsideCorner(frame.topLeft(), frame.size(), area);
    if (inside == frame.topLeft() || placement.movesAsked == MostMovesAsked) {
        placement.owedInside = false;
        placement.watch.stop();
        return;
    }
    const QScopedValueRollback guard(placing, true);
    // Put there by the installer, though the window system may not have
    // said so.
    if (!placement.positions.contains(frame.topLeft()))
        placement.followed = false;
    ++placement.movesAsked;
    // Qt asks nothing of the window system for a move to where it believes
    // the window stands already: it learns first where the window is.
    placement.see(frame, window->size());
    if (window->geometry().topLeft() != shown.topLeft())
        SetPosition(window, shown.topLeft());
    SetPosition(window, inside + QPoint(margins.left(), margins.top()));
    placement.see(Frame(window), window->size());
}

void Centre(QWidget *window, const QRect &area)
{
    QRect around = area;
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && window->property(CentringProperty).toInt() == int(Centring::Owner))
        around = Frame(owner);
    const QSize frame = Frame(window).size();
    MoveFrame(
        window,
        QPoint(around.x() + (around.width() - frame.width()) / 2, around.y() + (around.height() - frame.height()) / 2),
        area);
}

// Fitted, then centred or brought inside where it stands.
void Place(QWidget *window, Placement &placement, const QRect &area)
{
    placement.see(Frame(window), window->size());
    FitInto(window, area);
    if (placement.followed && placement.centred)
        Centre(window, area);
    else
        MoveFrame(window, Frame(window).topLeft(), area);
    placement.margins = FrameMargins(window);
    placement.see(Frame(window), window->size());
}

void PlaceShown(QWidget *window, const QRect &area)
{
    Placement &placement = PlacementOf(window);
    placement.followed = true;
    placement.owedInside = false;
    placement.watch.stop();
    // Put somewhere by the program: kept there, inside the area.
    placement.centred = !window->testAttribute(Qt::WA_Moved);
    placement.positions.clear();
    placement.sizes.clear();
    // Qt asks the window system for a move made while the window is shown
    // (a dialog's own, on its owner) with the size the native window had
    // until then, which it reports in its turn.
    if (const QWindow *handle = window->windowHandle())
        placement.see(Frame(window), handle->geometry().size());
    // A form that sets itself up when it is shown has changed its contents:
    // its size follows them before it is measured, the layouts of its parts
    // included, so that it is shown at the size it settles at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = window->layout())
        layout->activate();
    WidenForTitle(window, area);
    Place(window, placement, area);
    // As a dialog does: the next showing places the window afresh, unless
    // the program moves it before.
    window->setAttribute(Qt::WA_Moved, false);
}

// A size the program gave a shown window: placed again while it stands
// where it was placed, else its centre kept.
void FollowResize(QWidget *window, const QResizeEvent &event, const QRect &area)
{
    if (!window->isVisible() || !event.oldSize().isValid())
        return;
    Placement &placement = PlacementOf(window);
    OweInside(placement);
    if (!placement.followed) {
        const QSize change = event.oldSize() - window->size();
        MoveFrame(window, Frame(window).topLeft() + QPoint(change.width() / 2, change.height() / 2), area);
    }
    Place(window, placement, area);
}

// What the window system reports: the window manager's frame, which comes
// after the window is shown, or a change the installer made.
void FollowWindowSystem(QWidget *window, const QRect &area)
{
    if (!window->isVisible())
        return;
    Placement &placement = PlacementOf(window);
    if (FrameMargins(window) != placement.margins) {
        Place(window, placement, area);
    } else if (window->windowHandle()->isExposed() &&
               (!placement.positions.contains(Frame(window).topLeft()) || !placement.sizes.contains(window->size()))) {
        // Before the window is mapped, only reports of what the program
        // asked come, late.
        placement.followed = false;
    }
}

// Whether the window system reports of a shown window a size that the
// program asked for before the one it has now, late: the window manager
// has carried out several of the program's requests before the program
// hears of the first. Any other size is the manager's or the installer's.
bool IsLateSize(QWidget *window, QSize reported)
{
    return reported != window->size() && window->isVisible() && IsPlaced(window) &&
           PlacementOf(window).sizes.contains(reported);
}

} // namespace

QMargins FrameMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    // Qt measures the frame from its size against the window's: a frame that
    // the manager has only just made, a pixel wide, gives margins below zero.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return {};
    return margins;
}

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
        Placement &placement = PlacementOf(window);
        placement.followed = true;
        placement.centred = true;
        OweInside(placement);
        Place(window, placement, area);
    }
}

bool FollowWindowEvent(QObject *receiver, const QEvent *event, const std::function<bool()> &deliver)
{
    const QEvent::Type type = event->type();
    const bool geometry = type == QEvent::Move || type == QEvent::Resize;
    // The window system reports a window's geometry to its QWindow, which
    // passes it on to the widget: the widget's events meanwhile are not
    // the program's.
    const bool reported = geometry && receiver->isWindowType();
    // Qt would give the widget a size it had on the way, which the program
    // would then lay out, fit, centre and ask for again: the widget keeps the
    // size the program gave it, which the window system reports in its turn.
    if (reported && type == QEvent::Resize) {
        QWidget *window = QWidget::find(static_cast<QWindow *>(receiver)->winId());
        if (window && IsLateSize(window, static_cast<const QResizeEvent *>(event)->size()))
            return true;
    }
    bool handled = false;
    {
        const QScopedValueRollback reporting(reportDepth, reportDepth + (reported ? 1 : 0));
        handled = deliver();
    }
    if (type == QEvent::WindowStateChange && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        if (widget->isWindow() && widget->isMinimized())
            PlacementOf(widget).minimised = true;
    }
    if (placing || (type != QEvent::Show && type != QEvent::Expose && !geometry))
        return handled;
    QWidget *window = nullptr;
    if (receiver->isWindowType()) {
        // A window manager may frame a window without moving it: the frame
        // is known by the time the window is first exposed.
        if (reported || type == QEvent::Expose)
            window = QWidget::find(static_cast<QWindow *>(receiver)->winId());
    } else if (receiver->isWidgetType() && reportDepth == 0 && type != QEvent::Expose) {
        window = static_cast<QWidget *>(receiver);
    }
    if (!window || !IsPlaced(window))
        return handled;
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return handled;
    const QScopedValueRollback guard(placing, true);
    if (receiver->isWindowType()) {
        FollowWindowSystem(window, area);
    } else if (type == QEvent::Show) {
        // A window the window system shows again after it was minimised
        // keeps its place; only the program's showing places it afresh.
        Placement &placement = PlacementOf(window);
        if (!placement.minimised)
            PlaceShown(window, area);
        placement.minimised = false;
    } else if (type == QEvent::Resize) {
        FollowResize(window, static_cast<const QResizeEvent &>(*event), area);
    } else if (window->isVisible()) {
        // Moved by the program once shown: kept there from now on. Qt's own
        // moves (geometry held back while the window was hidden) are not.
        Placement &placement = PlacementOf(window);
        if (window->testAttribute(Qt::WA_Moved))
            placement.followed = false;
        placement.see(Frame(window), window->size());
    }
    return handled;
}

} // namespace ui

#include "window_placement.moc"
