#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Automate": one line per step of the automaton.
class TQuickReport_Automate : public reports::Report {
public:
    explicit TQuickReport_Automate(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
