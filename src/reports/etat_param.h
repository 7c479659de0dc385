#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Paramétres": the keypad banner and the mains failure delay.
class TQuickReport_Parametre : public reports::Report {
public:
    explicit TQuickReport_Parametre(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
