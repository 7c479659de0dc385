/*
 * Declares the keypad report; it keeps the site database by reference, so that database must
 * outlive it.
 */
#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Claviers": one line per keypad fitted.
class TQuickReport_Clavier : public reports::Report {
public:
    explicit TQuickReport_Clavier(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
