#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Transmetteur", page 1: one block per call destination, its captions
// following its protocol.
class TQuickReport_TransDestinataire : public reports::Report {
public:
    explicit TQuickReport_TransDestinataire(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
    int DestinationIndex = 0; // the 0-based destination being printed

    void DetailBand_ParametreBeforePrint();
};
