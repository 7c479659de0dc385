#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Secteurs": one line per sector of the central's model.
class TQuickReport_Secteur : public reports::Report {
public:
    explicit TQuickReport_Secteur(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
