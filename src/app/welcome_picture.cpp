#include "app/welcome_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The drawing's own grid, scaled to at most half the room it is given.
constexpr QSizeF Drawing(160, 200);

const QColor Outline(80, 84, 90);

void DrawCentral(QPainter &p)
{
    // The housing.
    p.setPen(QPen(Outline, 2));
    p.setBrush(QColor(226, 229, 233));
    p.drawRoundedRect(QRectF(4, 4, 152, 192), 14, 14);

    // The display, with two lines of text in it.
    p.setBrush(QColor(58, 92, 64));
    p.drawRoundedRect(QRectF(20, 20, 120, 40), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(168, 214, 150));
    for (const auto &[x, y, width] : {std::tuple{28.0, 29.0, 84.0}, std::tuple{28.0, 44.0, 56.0}})
        p.drawRect(QRectF(x, y, width, 6));

    // The lights: mains and alarm.
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(60, 190, 70));
    p.drawEllipse(QPointF(112, 74), 4, 4);
    p.setBrush(QColor(220, 50, 40));
    p.drawEllipse(QPointF(128, 74), 4, 4);

    // The keypad, four rows of three keys, each an outline filled over: a
    // stroked outline costs the drawing several times as much.
    p.setPen(Qt::NoPen);
    for (const auto &[colour, inset] : {std::pair{Outline, 0.0}, std::pair{QColor(250, 250, 250), 1.5}}) {
        p.setBrush(colour);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column)
                p.drawRoundedRect(
                    QRectF(32 + column * 34, 90 + row * 24, 28, 18).adjusted(inset, inset, -inset, -inset), 4 - inset,
                    4 - inset);
        }
    }
}

} // namespace

WelcomePicture::WelcomePicture(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Image_accueil"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void WelcomePicture::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const QRectF room = contentsRect();
    const qreal scale = std::min(room.width() / Drawing.width(), room.height() / Drawing.height()) / 2;
    if (scale <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(room.center() - QPointF(Drawing.width(), Drawing.height()) * scale / 2);
    p.scale(scale, scale);
    DrawCentral(p);
}
