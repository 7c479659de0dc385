/*
 * Declares the printer report; it keeps the site database by reference, so that database must
 * outlive it.
 */
#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Imprimante": the printer module's options.
class TQuickReport_Imprimante : public reports::Report {
public:
    explicit TQuickReport_Imprimante(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
