#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Interface GSM": the GSM interface's back-up, number format and cyclic test.
class TQuickReport_Sarbonel : public reports::Report {
public:
    explicit TQuickReport_Sarbonel(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
