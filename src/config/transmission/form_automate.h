#pragma once

#include "config/transmission/automaton_lists.h"
#include "platform/ui/grid_edit_form.h"
#include "site/site_bd.h"

class QComboBox;
class QLabel;

namespace ui {
class SpinEdit;
} // namespace ui

// "Automate": the steps of the central's automaton, each an event under a
// condition coupled with an action carried out in a mode after a delay. A
// step is loaded from the grid into the edit zone, changed there and written
// back with "&Valider", which shows only while the zone is complete.
class TForm_automate : public ui::GridEditForm {
    Q_OBJECT
public:
    explicit TForm_automate(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    QLabel *DBText_Pas;
    QComboBox *ComboBox_ev_origine;
    QLabel *Label_NUM_EV;
    QComboBox *ComboBox_NUM_EV;
    QLabel *Label_ev_fonction;
    QComboBox *ComboBox_condition;
    QComboBox *ComboBox_action_cmde;
    QLabel *Label_NUM_ACTION;
    QComboBox *ComboBox_action_num;
    QLabel *Label_action_fnct;
    QComboBox *ComboBox_mode_cmde;
    ui::SpinEdit *SpinEdit_mode_tempo;

protected:
    void setUp() override;
    void loadZone(dbase::Dataset &row) override;
    bool zoneAccepted() override;
    void storeZone(dbase::Dataset &row) override;

private:
    // One side of a step, the event or the action: its type list and the
    // number list built for the chosen type.
    struct Side {
        QComboBox *types;
        QComboBox *numbers;
        QLabel *caption;
        QLabel *name;
        NumberListBuilder (*builderOf)(const QString &type);
        void (*clear)(NumberList &list);
        QStringList namedTypes; // the types whose numbers have a name line
        NumberList list;
        // The number of the step loaded, and whether the user has chosen a
        // type or number since: until then "&Valider" writes the loaded
        // number back as it was, one outside the list included, which the
        // list shows as its text without selecting an entry.
        QString loadedNumber;
        bool numberEntered = true;
    };

    void typeChosen(Side &side);
    void numberChosen(Side &side);
    void loadSide(Side &side, const QString &type, const QString &number);
    void showList(Side &side);
    void UpdateValiderButton();

    TSite_Bd &m_bd;
    Side m_event;
    Side m_action;
};

extern TForm_automate *Form_automate;
