#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

namespace ui {
class DbComboBox;
}

// The sectors: one record per sector of the central, with its use, name,
// delays and the state each other sector must be in.
class TForm_secteur : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_secteur(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;

private:
    TSite_Bd &m_bd;

    // The per-record update: a sector has no condition on itself.
    void EnableConditions(int recNo);

    ui::DbComboBox *m_conditions[8];
};

extern TForm_secteur *Form_secteur;
