#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Belcastrone": the events reported to the remote-monitoring service.
class TQuickReport_Belcastrone : public reports::Report {
public:
    explicit TQuickReport_Belcastrone(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
