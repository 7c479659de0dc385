/*
 * Shared base of the schedule forms. The constructor registers the table and its record buttons,
 * and each move hands the focus to the anchor control. createSteps() builds one row of day, state
 * and time per step, each bound to its step fields. It lines up a fixed heading row with the
 * grid's columns and sizes the scroll area to the screen. setUp() lets the derived form open its
 * table, then may enable all four move buttons. The erase command empties every step of the
 * current record after confirmation.
 */
#include "config/detection/schedule_form.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/accessible_names.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/db_time_edit.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "site/time_text.h"
#include "site/weekly_schedule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

using namespace ui;

namespace {

// The share of the screen's height the step grid may take before it scrolls.
constexpr double StepGridScreenShare = 0.55;

// The headings of the step grid's columns of days and times.
const QString DayHeading = QStringLiteral("Jours.");
const QString TimeHeading = QStringLiteral("Heure.");

// A day or state list leaves the wheel to the grid's scroll bar unless the
// user is working in it, so that scrolling through the steps changes none.
class WheelToScrollBar : public QObject {
public:
    WheelToScrollBar(QScrollBar *scrollBar, QObject *parent)
        : QObject(parent)
        , m_scrollBar(scrollBar)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A list that has the focus keeps its wheel; otherwise the event goes to the scroll bar
        // and is consumed there.
        if (event->type() != QEvent::Wheel || static_cast<QWidget *>(watched)->hasFocus())
            return false;
        QApplication::sendEvent(m_scrollBar, event);
        return true;
    }

private:
    QScrollBar *m_scrollBar;
};

} // namespace

QString ScheduleForm::RefusedTimeMessage()
{
    return QStringLiteral("Heure non valide.");
}

ScheduleForm::ScheduleForm(QWidget *owner, const QString &caption, dbase::Dataset &table, const Constants &constants)
    : EditorForm(owner, caption, CloseKind::Abort)
    , m_table(table)
    , m_constants(constants)
{
    addDataset(&table);

    m_navigator = addNavigator(&table, this);
    m_navigator->setButtonNames(QStringLiteral("SpeedButton_"));
    connect(m_navigator, &DbNavigator::moved, this, &ScheduleForm::focusAnchor);
    m_navigation = Line(this, {Caption(constants.recordChoice, this), m_navigator}, Qt::Vertical);
}

QWidget *ScheduleForm::createSteps()
{
    auto *holder = new QWidget(this);
    m_stepGrid = Named(new QScrollArea(holder), QStringLiteral("ScrollBox_cycle_horaire"));
    auto *grid = new QWidget;
    auto *rows = new QGridLayout(grid);
    auto *wheel = new WheelToScrollBar(m_stepGrid->verticalScrollBar(), this);
    for (int step = 1; step <= ScheduleStepCount; ++step) {
        auto *day = Named(new DbComboBox(ScheduleDays(), &m_table, StepDayField(step), grid),
                          QStringLiteral("DBComboBox_J%1").arg(step));
        auto *state = Named(new DbComboBox(m_constants.stateWords, &m_table, StepStateField(step), grid),
                            QStringLiteral("DBComboBox_V%1").arg(step));
        auto *time = Named(new DbTimeEdit(&m_table, StepTimeField(step), DbTimeEdit::Stored::WithSeparator, grid),
                           QStringLiteral("DBEdit_H%1").arg(step));
        for (DbComboBox *list : {day, state}) {
            // StrongFocus leaves out wheel focus, so turning the wheel over a list never selects
            // it and the filter forwards the wheel.
            list->setFocusPolicy(Qt::StrongFocus);
            list->installEventFilter(wheel);
        }
        // Only a time the user typed is checked: a stored one stays as it is
        // until the user changes it.
        addLeavingCheck(
            time,
            [time] {
                const QString typed = time->timeText();
                // Refused only when the user changed the text and it is neither empty nor a valid
                // time; on refusal the message is shown and the time cleared.
                const bool refused = time->isModified() && !IsNoTime(typed, TimeTextForm::WithSeparator) &&
                                     !IsValidHeure(typed, TimeTextForm::WithSeparator);
                return refused ? RefusedTimeMessage() : QString();
            },
            [time] { time->clearTime(); });
        // The headings name the columns once, over the grid.
        const auto inStep = [step](const QString &heading) {
            // "Jours." in step 3 gives "Jours pas 3": the dot is removed and the text trimmed.
            return QStringLiteral("%1 pas %2").arg(QString(heading).remove(QLatin1Char('.')).trimmed()).arg(step);
        };
        SetSpokenName(day, inStep(DayHeading));
        SetSpokenName(state, inStep(m_constants.stateHeading));
        SetSpokenName(time, inStep(TimeHeading));
        auto *number = new QLabel(QString::number(step), grid);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(number, step - 1, 0);
        rows->addWidget(day, step - 1, 1);
        rows->addWidget(state, step - 1, 2);
        rows->addWidget(time, step - 1, 3);
    }

    // The headings stay above the grid while it scrolls: both share the
    // columns' widths.
    const QStringList headings{QStringLiteral("Pas"), DayHeading, m_constants.stateHeading, TimeHeading};
    auto *headingRow = new QGridLayout;
    for (int column = 0; column < headings.size(); ++column) {
        auto *heading = new QLabel(headings.at(column), holder);
        // Each column takes the widest of its heading and its twenty cells, set on both layouts so
        // headings and cells line up.
        int width = heading->sizeHint().width();
        for (int row = 0; row < ScheduleStepCount; ++row)
            width = std::max(width, rows->itemAtPosition(row, column)->widget()->sizeHint().width());
        rows->setColumnMinimumWidth(column, width);
        headingRow->setColumnMinimumWidth(column, width);
        headingRow->addWidget(heading, 0, column);
    }
    const int frame = m_stepGrid->frameWidth();
    const QMargins margins = rows->contentsMargins();
    // The grid's cells sit inside the scroll area's frame, so the heading row is shifted by that
    // frame too.
    headingRow->setContentsMargins(margins.left() + frame, 0, margins.right(), 0);
    headingRow->setHorizontalSpacing(rows->horizontalSpacing());
    // An empty stretching column after the last keeps the headings packed to the left, like the
    // cells.
    headingRow->setColumnStretch(headings.size(), 1);

    m_stepGrid->setWidget(grid);
    m_stepGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stepGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // As many whole steps as the screen leaves room for, all twenty when
    // they fit.
    const QSize whole = grid->sizeHint();
    // Laying the grid out at full size gives real cell positions; pitch is the distance between
    // the tops of two rows.
    rows->setGeometry(QRect(QPoint(), whole));
    const int pitch = rows->cellRect(1, 1).top() - rows->cellRect(0, 1).top();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int room = screen ? int(screen->availableGeometry().height() * StepGridScreenShare) : whole.height();
    // A screen 1000 high gives a room of 550; with a margin of 10 and a pitch of 30, that is 540 /
    // 30 = 18 steps. max() guards against a zero pitch, and clamp() keeps 1 to ScheduleStepCount
    // steps.
    const int steps = std::clamp((room - margins.top()) / std::max(pitch, 1), 1, ScheduleStepCount);
    const int shown = std::min(whole.height(), margins.top() + steps * pitch);
    // The width includes the vertical scroll bar's width, so showing the bar never hides a column.
    m_stepGrid->setFixedSize(whole.width() + m_stepGrid->verticalScrollBar()->sizeHint().width() + 2 * frame,
                             shown + 2 * frame);

    m_erase = Named(new QToolButton(holder), QStringLiteral("SpeedButton_Efface"));
    m_erase->setText(QStringLiteral("Effacer"));
    m_erase->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_erase->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Kept out of the focus chain so that the keyboard goes from the form's controls straight into
    // the steps.
    m_erase->setFocusPolicy(Qt::NoFocus);
    connect(m_erase, &QToolButton::clicked, this, &ScheduleForm::SpeedButton_EffaceClick);

    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Line(holder, {Caption(m_constants.stepsTitle, holder), m_erase}));
    layout->addLayout(headingRow);
    layout->addWidget(m_stepGrid);
    return holder;
}

// The grid still scrolls when its steps are disabled: they show their values.
void ScheduleForm::enableSteps(bool enabled)
{
    m_stepGrid->widget()->setEnabled(enabled);
    m_erase->setEnabled(enabled);
}

void ScheduleForm::setUp()
{
    setUpRecords();
    // ByPosition leaves the button states to the navigator.
    if (m_constants.buttonsAfterSetUp == ButtonsAfterSetUp::AllEnabled) {
        for (const auto which : {DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last})
            m_navigator->button(which)->setEnabled(true);
    }
}

void ScheduleForm::SpeedButton_EffaceClick()
{
    if (!ConfirmBox(m_constants.eraseQuestion))
        return;
    // Only edits the record; no post is made here.
    m_table.edit();
    for (int step = 1; step <= ScheduleStepCount; ++step) {
        m_table.fieldByName(StepTimeField(step)).setAsString({});
        m_table.fieldByName(StepDayField(step)).setAsString({});
        m_table.fieldByName(StepStateField(step)).setAsString({});
    }
}

// A radio group takes the focus on its checked button, as the keyboard
// would reach it.
void ScheduleForm::focusAnchor()
{
    if (!m_anchor)
        return;
    // The checked button takes the focus, or the first button when none is checked; a control
    // without a button group takes it itself.
    if (auto *group = m_anchor->findChild<QButtonGroup *>()) {
        QAbstractButton *button = group->checkedButton();
        if (!button && !group->buttons().isEmpty())
            button = group->buttons().first();
        if (button) {
            button->setFocus();
            return;
        }
    }
    m_anchor->setFocus();
}
