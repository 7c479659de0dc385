#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

// The system options: mains-failure delay and the keypads' welcome banner.
class TForm_parametre : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_parametre(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;

private:
    TSite_Bd &m_bd;
};

extern TForm_parametre *Form_parametre;
