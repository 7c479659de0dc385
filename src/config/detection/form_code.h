#pragma once

#include "platform/ui/grid_edit_form.h"
#include "site/site_bd.h"

class QComboBox;
class QLineEdit;

namespace ui {
class ChoiceGroup;
}

// The user codes of the central: digits, name, family, use under duress and
// the right to modify codes. The last three slots are the master codes:
// they always hold a code, family "0" and the master right.
class TForm_code : public ui::GridEditForm {
    Q_OBJECT
public:
    explicit TForm_code(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;
    void loadZone(dbase::Dataset &row) override;
    bool zoneAccepted() override;
    void storeZone(dbase::Dataset &row) override;

private:
    bool isMasterSlot(int recNo) const;
    // Hides the family and the rights on a master slot.
    void showSlotControls();

    TSite_Bd &m_bd;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QComboBox *m_family;
    QWidget *m_familyGroup;
    ui::ChoiceGroup *m_duress;
    ui::ChoiceGroup *m_rights;
};

extern TForm_code *Form_code;
