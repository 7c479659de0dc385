#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "M.E.S automatique": each sector's automatic arming with its weekly schedule.
class TQuickReport_MES_auto : public reports::Report {
public:
    explicit TQuickReport_MES_auto(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
