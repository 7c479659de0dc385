/*
 * Small widgets and helpers shared by the supervision forms: a clickable coloured dot, a titled
 * panel styled through its own object name, plain-text labels and hints for the central's text, an
 * error box listing unsent commands, and a window height fitted to the screen.
 */
#include "supervision/display_widgets.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>

StateDot::StateDot(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(9, 9);
}

void StateDot::setColour(const QColor &colour)
{
    // Skips the repaint when the colour is unchanged.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void StateDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(m_colour);
    // The half-pixel inset, with the size one pixel less each way, keeps the one-pixel black
    // outline inside the 9 x 9 widget.
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void StateDot::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from also reaching the parent.
    event->accept();
    emit pressed();
}

ModulePanel::ModulePanel(const QString &name, const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    // The selector matches this frame by name only, so child widgets do not take on its border and
    // background.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFBF0; border: 1px solid #B0A890; border-radius: 8px; }")
                      .arg(name));
    auto *caption = ui::Named(new QLabel(title, this), QStringLiteral("Title"));
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("font-weight: bold"));
    caption->move(8, 4);
}

void SetPlainHint(QWidget *widget, const QString &text)
{
    // convertFromPlainText escapes markup characters. An empty text gives no hint at all rather
    // than an empty rich-text paragraph.
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
}

QLabel *PlainLabel(const QString &name, QWidget *parent)
{
    auto *label = ui::Named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void ReportCommandsNotSent(const QStringList &commands, const QString &why)
{
    ui::ErrorBox(why + QStringLiteral(", commandes non envoyées à la centrale :\n") + commands.join(u'\n'));
}

int HeightOnScreen(const QWidget *form, int natural, int bottomMargin)
{
    constexpr int SmallestBottomMargin = 6;
    // Falls back to the primary screen while the form is on none; with no screen at all the
    // natural height stands.
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return natural;
    const QMargins frame = ui::FrameMargins(form);
    const int room = screen->availableGeometry().height() - frame.top() - frame.bottom();
    // With natural 400 and margin 20: room 390 gives 390, room 300 gives the floor 386, room 500
    // gives 400. bottomMargin must be at least 6, or the lower bound passes the upper, which
    // std::clamp does not allow.
    return std::clamp(room, natural - bottomMargin + SmallestBottomMargin, natural);
}
