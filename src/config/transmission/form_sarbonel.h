#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

class CyclicTestGroup;

namespace ui {
class SpinEdit;
}

// The GSM interface: its cyclic test, the delay before a GSM fault is
// signalled, the backup of the telephone line by GSM and how the module
// treats the numbers it dials. One record, SARBONEL.DBF.
class TForm_sarbonel : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_sarbonel(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    void done(int result) override;

protected:
    void setUp() override;
    void storeOnClose() override;

private:
    TSite_Bd &m_bd;
    CyclicTestGroup *m_cyclicTest;
    ui::SpinEdit *SpinEdit_retard;
};

extern TForm_sarbonel *Form_sarbonel;
