#pragma once

#include "config/transmission/cyclic_test.h"

#include <QGroupBox>

class QLineEdit;

namespace dbase {
class Dataset;
}

namespace ui {
class DbComboBox;
class DbEdit;
class DbRadioGroup;
class DbTimeEdit;
} // namespace ui

// The cyclic test's controls, the same in the transmitter and the GSM
// interface: the period's unit (days or hours), the period, the start time
// and the total-arming condition. Only the period of the chosen unit shows;
// the other holds its default.
class CyclicTestGroup : public QGroupBox {
    Q_OBJECT
public:
    // `periods` holds TC_CHXJH, TC_DUR_J, TC_DUR_H and TC_DEBUT; `arming`
    // holds TC_ASS.
    CyclicTestGroup(const QString &caption, dbase::Dataset *periods, dbase::Dataset *arming, QWidget *parent);

    ui::DbComboBox *armingList() const { return m_arming; }

    // Writes the hidden period's default and shows the chosen one; run at
    // set-up for the stored unit and at each choice of the user.
    void applyPeriodChoice();

    // The close checks; a day count below 10 is written back with its
    // leading zero.
    CyclicTestFault check();
    // The error box for the fault, then its field emptied and focused.
    void reportFault(CyclicTestFault fault);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writePeriod(const QString &fieldName, const QString &value);

    dbase::Dataset *m_periods;
    ui::DbRadioGroup *m_unit;
    ui::DbEdit *m_days;
    ui::DbTimeEdit *m_hours;
    ui::DbTimeEdit *m_start;
    ui::DbComboBox *m_arming;
};
