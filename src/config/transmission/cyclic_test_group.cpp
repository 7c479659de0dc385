/*
 * Builds the cyclic test group from data-aware controls bound to two datasets and keeps the two
 * period fields consistent with the chosen unit. A click in the unit group runs applyPeriodChoice,
 * which writes the hidden period's default into the periods dataset and swaps which edit shows.
 * Leaving the hour edit rounds its value through the event filter. Before the form closes, the
 * caller runs check and, on a fault, reportFault, which together validate only the entered fields
 * and refocus the faulty one.
 */
#include "config/transmission/cyclic_test_group.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_time_edit.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>

using namespace ui;

namespace {

// Compared with the radio group's checked id: 0 means days, and any other id is taken as hours.
enum PeriodUnit { Days = 0, Hours = 1 };

} // namespace

CyclicTestGroup::CyclicTestGroup(const QString &caption, dbase::Dataset *periods, dbase::Dataset *arming,
                                 QWidget *parent)
    : QGroupBox(caption, parent)
    , m_periods(periods)
{
    m_unit = Named(new DbRadioGroup(QStringLiteral(" Choix Durée "), {"Jours", "Heure"}, {"J", "H"}, periods,
                                    QStringLiteral("TC_CHXJH"), this, 2),
                   QStringLiteral("DBRadioGroup_TcDuree"));
    // idClicked follows clicks, not a checked state loaded from the dataset, so the loaded unit
    // needs its own call to applyPeriodChoice.
    connect(m_unit->buttons(), &QButtonGroup::idClicked, this, &CyclicTestGroup::applyPeriodChoice);

    m_days = Named(new DbEdit(periods, QStringLiteral("TC_DUR_J"), this), QStringLiteral("DBEdit_TcJour"));
    // A sign shows a count stored below the range ("-1") whole.
    m_days->setInputMask(QStringLiteral("#0;."));
    // The day edit is sized on the text "00h00" plus 16 pixels.
    m_days->setFixedWidth(m_days->fontMetrics().horizontalAdvance(QStringLiteral("00h00")) + 16);
    m_hours = Named(new DbTimeEdit(periods, QStringLiteral("TC_DUR_H"), DbTimeEdit::Stored::WithoutSeparator, this),
                    QStringLiteral("DBEdit_TcHeure"));
    // The group watches the hour edit's events so it can round the period on focus-out.
    m_hours->installEventFilter(this);
    m_start = Named(new DbTimeEdit(periods, QStringLiteral("TC_DEBUT"), DbTimeEdit::Stored::WithoutSeparator, this),
                    QStringLiteral("DBEdit_TcHeureDebut"));
    m_arming = Named(new DbComboBox({"Indifférent", "Marche", "Arrêt"}, arming, QStringLiteral("TC_ASS"), this),
                     QStringLiteral("DBComboBox_TcAsservi"));

    QLabel *duration = Caption(QStringLiteral("Durée"), this);
    duration->setBuddy(m_days);
    // The hour edit shares the place of the day edit, which is the caption's buddy, so it takes
    // the caption's text as its accessible name.
    m_hours->setAccessibleName(QStringLiteral("Durée"));
    QLabel *start = Caption(QStringLiteral("Heure début"), this);
    start->setBuddy(m_start);
    QLabel *armingCaption = Caption(QStringLiteral("Asservi M/A total"), this);
    armingCaption->setBuddy(m_arming);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_unit, 0, 0, 1, 2);
    layout->addWidget(duration, 1, 0);
    // The two periods share one place: only the chosen unit's shows.
    layout->addWidget(m_days, 1, 1, Qt::AlignLeft);
    layout->addWidget(m_hours, 1, 1, Qt::AlignLeft);
    layout->addWidget(start, 2, 0);
    layout->addWidget(m_start, 2, 1, Qt::AlignLeft);
    layout->addWidget(armingCaption, 3, 0);
    layout->addWidget(m_arming, 3, 1);
}

void CyclicTestGroup::applyPeriodChoice()
{
    const bool days = m_unit->buttons()->checkedId() == Days;
    if (days)
        writePeriod(QStringLiteral("TC_DUR_H"), HourPeriodWhileDays);
    else
        writePeriod(QStringLiteral("TC_DUR_J"), DayPeriodWhileHours);
    m_hours->setVisible(!days);
    m_days->setVisible(days);
}

void CyclicTestGroup::writePeriod(const QString &fieldName, const QString &value)
{
    // Only a browsing dataset is put into edit; one already editing or inserting keeps its state
    // and takes the value.
    if (m_periods->state() == dbase::Dataset::State::Browse)
        m_periods->edit();
    m_periods->fieldByName(fieldName).setAsString(value);
}

CyclicTestFault CyclicTestGroup::check()
{
    // Only what the user entered is checked: a value stored as it was read
    // from a central stays as it is.
    const auto entered = [](const QLineEdit *edit, const QString &text) {
        return edit->isModified() ? std::optional(text) : std::nullopt;
    };
    const CyclicTestCheck result = CheckCyclicTest(
        entered(m_start, m_start->timeText()), entered(m_hours, m_hours->timeText()), entered(m_days, m_days->text()));
    // The padded count replaces the text only when it differs, and is marked modified so that it
    // still counts as entered; "7" becomes "07".
    if (result.dayPeriod && *result.dayPeriod != m_days->text()) {
        m_days->setText(*result.dayPeriod);
        m_days->setModified(true);
    }
    return result.fault;
}

void CyclicTestGroup::reportFault(CyclicTestFault fault)
{
    ErrorBox(CyclicTestFaultMessage(fault));
    QWidget *field = nullptr;
    switch (fault) {
    case CyclicTestFault::StartTime:
        // The faulty value is cleared, so the user retypes it from empty rather than correcting
        // it.
        m_start->clearTime();
        field = m_start;
        break;
    case CyclicTestFault::HourPeriod:
        m_hours->clearTime();
        field = m_hours;
        break;
    case CyclicTestFault::DayPeriod:
        m_days->clear();
        field = m_days;
        break;
    case CyclicTestFault::None:
        return;
    }
    // Each fault case sets `field`; None has already returned.
    field->setFocus();
}

// Leaving the hour period rounds it down to its ten minutes.
bool CyclicTestGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hours && event->type() == QEvent::FocusOut) {
        // The rounded value goes to the dataset field rather than the edit, and only when it
        // differs, so an unchanged or invalid period leaves the row untouched.
        const QString rounded = RoundedHourPeriod(m_hours->timeText());
        if (rounded != m_hours->timeText())
            writePeriod(QStringLiteral("TC_DUR_H"), rounded);
    }
    // The event is passed on, so the edit still handles its own focus loss.
    return QGroupBox::eventFilter(watched, event);
}
