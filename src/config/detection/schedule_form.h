#pragma once

#include "platform/ui/editor_form.h"

#include <QStringList>

class QScrollArea;
class QToolButton;

namespace dbase {
class Dataset;
}

namespace ui {
class DbNavigator;
}

// Base of the record forms with a weekly schedule (families, automatic
// arming, clocks). It holds what the three share: the grid of the twenty
// steps with its erase command, the check of every time typed, and the
// record buttons. A form gives its constants, lays out its own controls
// around createSteps() and navigation(), and opens its table in
// setUpRecords().
class ScheduleForm : public ui::EditorForm {
    Q_OBJECT
public:
    enum class ButtonsAfterSetUp {
        AllEnabled, // the four record buttons, whatever the record
        ByPosition, // First and Prior disabled on the first record
    };

    struct Constants {
        QString stepsTitle;     // above the grid
        QString stateHeading;   // heading of the state column
        QStringList stateWords; // the state list, first word first
        QString eraseQuestion;
        QString recordChoice; // beside the record buttons
        ButtonsAfterSetUp buttonsAfterSetUp;
    };

    static QString RefusedTimeMessage();

    // The erase command: after the user's "Oui", empties the twenty steps of
    // the current record, which is posted on the next move or at close.
    void SpeedButton_EffaceClick();

protected:
    ScheduleForm(QWidget *owner, const QString &caption, dbase::Dataset &table, const Constants &constants);

    // The control that takes the focus after a move to another record.
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }

    // Creates the step grid with its title and erase button, to lay out.
    // Called once, after the form's own controls, so that the keyboard goes
    // through them before the steps.
    QWidget *createSteps();
    // The record buttons under their caption, to lay out.
    QWidget *navigation() const { return m_navigation; }
    // Enables or disables the step grid and the erase command.
    void enableSteps(bool enabled);

    // Points, selects and opens the form's table.
    virtual void setUpRecords() = 0;

private:
    void setUp() final;
    void focusAnchor();

    dbase::Dataset &m_table;
    Constants m_constants;
    QWidget *m_anchor = nullptr;
    QScrollArea *m_stepGrid = nullptr;
    QToolButton *m_erase = nullptr;
    ui::DbNavigator *m_navigator = nullptr;
    QWidget *m_navigation = nullptr;
};
