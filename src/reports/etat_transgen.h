/*
 * Declares the report of the transmitter's general settings, built over a site database that
 * defaults to the global Site_Bd.
 */
#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Transmetteur", page 4: the transmitter's general settings.
class TQuickReport_TransGener : public reports::Report {
public:
    explicit TQuickReport_TransGener(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
