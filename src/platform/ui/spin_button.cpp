/*
 * Builds a stepping control of two auto-repeating arrow buttons stacked with no gaps, neither
 * taking focus, whose clicks are passed on as the widget's upClicked and downClicked signals.
 * Their accessible names are set at construction with an empty caption and again whenever a
 * caption is given.
 */
#include "platform/ui/spin_button.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QToolButton *MakeArrow(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 11);
    return button;
}

} // namespace

SpinButton::SpinButton(QWidget *parent)
    : QWidget(parent)
    , m_up(MakeArrow(Qt::UpArrow, this))
    , m_down(MakeArrow(Qt::DownArrow, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, &SpinButton::upClicked);
    connect(m_down, &QToolButton::clicked, this, &SpinButton::downClicked);
    setFieldCaption({});
}

void SpinButton::setFieldCaption(const QString &caption)
{
    // With an empty caption the format leaves a trailing blank, so trimmed() turns "Augmenter "
    // into "Augmenter".
    m_up->setAccessibleName(QStringLiteral("Augmenter %1").arg(caption).trimmed());
    m_down->setAccessibleName(QStringLiteral("Diminuer %1").arg(caption).trimmed());
}

} // namespace ui
