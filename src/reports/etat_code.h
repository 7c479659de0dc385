#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Codes": one line per user code of the model's table, the codes themselves masked.
class TQuickReport_Code : public reports::Report {
public:
    explicit TQuickReport_Code(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
