#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Badges": one line per badge of the model's table.
class TQuickReport_Badge : public reports::Report {
public:
    explicit TQuickReport_Badge(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
