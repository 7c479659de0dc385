#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Horloges": each clock with its weekly schedule.
class TQuickReport_Horloge : public reports::Report {
public:
    explicit TQuickReport_Horloge(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
