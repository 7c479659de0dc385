#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Sorties": one line per output of the central, of the I/O modules and of the relay cards fitted.
class TQuickReport_Sortie : public reports::Report {
public:
    explicit TQuickReport_Sortie(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
