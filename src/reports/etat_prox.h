#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Lecteur Prox.": one block per proximity reader fitted.
class TQuickReport_Prox : public reports::Report {
public:
    explicit TQuickReport_Prox(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
