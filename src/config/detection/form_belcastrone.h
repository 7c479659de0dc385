#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

// The reporting to the Belcastrone remote-monitoring service: in use, the
// site's customer code and the events transmitted.
class TForm_belcastrone : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_belcastrone(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;

private:
    TSite_Bd &m_bd;
};

extern TForm_belcastrone *Form_belcastrone;
