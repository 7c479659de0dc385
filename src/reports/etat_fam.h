#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Familles": each family of the model with its weekly schedule.
class TQuickReport_Famille : public reports::Report {
public:
    explicit TQuickReport_Famille(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
