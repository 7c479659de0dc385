/*
 * Draws the speed buttons' icons as vector shapes. Each SpeedGlyph value selects one drawing
 * function, which paints on a 32 by 32 grid. GlyphEngine, a QIconEngine, maps that grid onto the
 * rectangle asked for and dims the drawing for a disabled icon. pixmap() renders the same drawing
 * into a transparent pixmap of the requested size, and SpeedButtonGlyph wraps an engine in a
 * QIcon.
 */
#include "app/speed_button_glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Every glyph is drawn on a 32 x 32 grid, scaled to the rectangle asked for.
constexpr qreal Grid = 32;

const QColor Outline(60, 60, 60);
const QColor Paper(250, 250, 250);
const QColor FolderBack(214, 168, 52);
const QColor FolderFront(247, 206, 86);

void DrawExit(QPainter &p)
{
    // An open door and an arrow going out through it.
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(QColor(120, 120, 120));
    // The frame is drawn first, so the open leaf's polygon covers its left side.
    p.drawRect(QRectF(5, 3, 15, 26));
    p.setBrush(QColor(176, 112, 56));
    p.drawPolygon(QPolygonF{{5, 3}, {14, 7}, {14, 31}, {5, 29}});
    p.setBrush(Outline);
    p.drawEllipse(QPointF(12, 18), 1, 1);
    p.setPen(QPen(QColor(140, 20, 20), 1));
    p.setBrush(QColor(214, 40, 40));
    // The arrow points right, with its shaft starting at x 17 and its tip at x 31.
    p.drawPolygon(QPolygonF{{17, 14}, {24, 14}, {24, 9}, {31, 16.5}, {24, 24}, {24, 19}, {17, 19}});
}

void DrawPassword(QPainter &p)
{
    // A key lying across the button.
    QPainterPath key;
    key.addEllipse(QPointF(10, 16), 7.5, 7.5);
    key.addRect(QRectF(16, 14, 14, 4.5));
    key.addRect(QRectF(22, 18, 3, 5));
    key.addRect(QRectF(27, 18, 3, 7));
    // simplified() merges the bow and the bit rectangles into one outline, so no inner edges are
    // stroked.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(8, 16), 2.5, 2.5);
    p.setPen(QPen(QColor(128, 92, 0), 1.5));
    p.setBrush(QColor(232, 184, 40));
    // The hole is subtracted, so the bow shows a see-through ring rather than a painted dot.
    p.drawPath(key.subtracted(hole));
}

void DrawNewSite(QPainter &p)
{
    // A blank page with its corner folded, and a plus.
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(Paper);
    p.drawPolygon(QPolygonF{{6, 2}, {19, 2}, {26, 9}, {26, 29}, {6, 29}});
    p.drawPolyline(QPolygonF{{19, 2}, {19, 9}, {26, 9}});
    // FlatCap makes the plus's arms end exactly at their coordinates: 12 units long each, crossing
    // at (23, 24).
    p.setPen(QPen(QColor(30, 140, 40), 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(23, 18), QPointF(23, 30));
    p.drawLine(QPointF(17, 24), QPointF(29, 24));
}

// Shared by both folder glyphs, so the closed and open folders line up.
const QPolygonF FolderBody{{3, 8}, {12, 8}, {15, 11}, {29, 11}, {29, 27}, {3, 27}};

void DrawCloseSite(QPainter &p)
{
    // A closed folder.
    p.setPen(QPen(QColor(128, 92, 0), 1.5));
    p.setBrush(FolderFront);
    p.drawPolygon(FolderBody);
    p.drawLine(QPointF(3, 14), QPointF(29, 14));
}

void DrawOpenSite(QPainter &p)
{
    // An open folder: its back, a page in it, its front tipped forward.
    p.setPen(QPen(QColor(128, 92, 0), 1.5));
    p.setBrush(FolderBack);
    p.drawPolygon(FolderBody);
    p.setPen(QPen(Outline, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(7, 6, 17, 14));
    p.setPen(QPen(QColor(128, 92, 0), 1.5));
    p.setBrush(FolderFront);
    // The front is drawn last, over the lower part of the page.
    p.drawPolygon(QPolygonF{{3, 27}, {8, 15}, {31, 15}, {26, 27}});
}

void DrawRemoteCall(QPainter &p)
{
    // A desk telephone: the handset over its base.
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(QColor(70, 110, 170));
    p.drawPolygon(QPolygonF{{9, 15}, {23, 15}, {29, 29}, {3, 29}});
    p.setBrush(Paper);
    p.drawEllipse(QPointF(16, 22.5), 3.5, 3.5);
    // The handset's curve is a thick stroke with round caps and no fill.
    p.setPen(QPen(Outline, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath handset;
    handset.moveTo(5, 12);
    handset.cubicTo(8, 2, 24, 2, 27, 12);
    p.drawPath(handset);
    p.setPen(QPen(Outline, 1));
    p.setBrush(Outline);
    p.drawRoundedRect(QRectF(2, 10, 8, 5), 2, 2);
    p.drawRoundedRect(QRectF(22, 10, 8, 5), 2, 2);
}

class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(SpeedGlyph glyph)
        : m_glyph(glyph)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // A 16 x 16 rectangle scales by 0.5, so grid point (32, 32) lands on its far corner.
        painter->scale(rect.width() / Grid, rect.height() / Grid);
        // Disabled icons are drawn at 40 percent opacity. Other modes look like Normal, and the
        // state argument is ignored.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        // In the order of SpeedGlyph.
        static constexpr void (*draw[])(QPainter &) = {DrawExit,      DrawPassword, DrawNewSite,
                                                       DrawCloseSite, DrawOpenSite, DrawRemoteCall};
        draw[int(m_glyph)](*painter);
        // Restores the painter's transform and opacity as the caller had them.
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap drawn(size);
        // A transparent fill, so only the glyph shows over the button.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paint(&painter, drawn.rect(), mode, state);
        return drawn;
    }

    // The glyph is the engine's only state, so it is all a clone needs.
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph); }

private:
    SpeedGlyph m_glyph;
};

} // namespace

QIcon SpeedButtonGlyph(SpeedGlyph glyph)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph));
}
