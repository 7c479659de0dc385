#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

// The printer module: in use, buzzer, line spacing and paper width.
class TForm_imprime : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_imprime(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;

private:
    TSite_Bd &m_bd;
};

extern TForm_imprime *Form_imprime;
