/*
 * Drives a dataset's cursor with four tool buttons built from a table in Button enum order, so
 * each button's index is its Button value. A click goes through move, which first asks the
 * mayLeave callback, then moves the dataset and reports any failure. On success it refreshes the
 * buttons and emits moved. updateButtons enables the buttons from the record number and count on
 * every cursor or open-state change.
 */
#include "platform/ui/db_navigator.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/messages.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {

DbNavigator::DbNavigator(dbase::Dataset *dataset, QWidget *parent)
    : QWidget(parent)
    , m_dataset(dataset)
{
    // A reader of the screen says a button's name, then its hint.
    struct Look {
        QStyle::StandardPixmap icon;
        const char *name;
        const char *hint;
    };
    static const Look looks[4] = {
        {QStyle::SP_MediaSkipBackward, "Premier", "Premier, se positionne sur le premier enregistrement."},
        {QStyle::SP_MediaSeekBackward, "Précédent", "Précédent, se positionne sur l'enregistrement précédent."},
        {QStyle::SP_MediaSeekForward, "Suivant", "Suivant, se positionne sur l'enregistrement suivant."},
        {QStyle::SP_MediaSkipForward, "Dernier", "Dernier, se positionne sur le dernier enregistrement."},
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto *button = new QToolButton(this);
        button->setIcon(style()->standardIcon(looks[i].icon));
        button->setAccessibleName(QString::fromUtf8(looks[i].name));
        button->setToolTip(QString::fromUtf8(looks[i].hint));
        // The form's focus stays in its editor when a button is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(32, 24);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] { move(Button(i)); });
        m_buttons[i] = button;
    }
    layout->addStretch();
    connect(dataset, &dbase::Dataset::currentChanged, this, &DbNavigator::updateButtons);
    connect(dataset, &dbase::Dataset::activeChanged, this, &DbNavigator::updateButtons);
    updateButtons();
}

void DbNavigator::setButtonNames(const QString &prefix)
{
    static const char *const names[4] = {"First", "Prior", "Next", "Last"};
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setObjectName(prefix + QLatin1String(names[i]));
}

void DbNavigator::move(Button which)
{
    // A closed dataset or a refused leave skips the move and emits nothing.
    if (!m_dataset->isActive() || (m_mayLeave && !m_mayLeave()))
        return;
    try {
        switch (which) {
        case First:
            m_dataset->first();
            break;
        case Prior:
            m_dataset->prior();
            break;
        case Next:
            m_dataset->next();
            break;
        case Last:
            m_dataset->last();
            break;
        }
    } catch (...) {
        // The row left could not be posted: the form stays on it.
        ReportCurrentException();
        return;
    }
    // A move that stays put (Prior on the first record) moves no cursor.
    updateButtons();
    // moved is emitted even when the record number stays the same.
    emit moved(m_dataset->recNo());
}

void DbNavigator::updateButtons()
{
    const bool active = m_dataset->isActive();
    // A closed dataset counts as record 0 of 0, which disables all four buttons.
    const int recNo = active ? m_dataset->recNo() : 0;
    const int count = active ? m_dataset->recordCount() : 0;
    const bool atFirst = recNo <= 1;
    const bool atLast = recNo >= count;
    // On record 1 of 5, First and Prior are off and Next and Last are on; on record 5 of 5 it is
    // the reverse.
    m_buttons[First]->setEnabled(!atFirst);
    m_buttons[Prior]->setEnabled(!atFirst);
    m_buttons[Next]->setEnabled(!atLast);
    m_buttons[Last]->setEnabled(!atLast);
}

} // namespace ui
