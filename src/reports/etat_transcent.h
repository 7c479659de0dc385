#pragma once

#include "reports/transmitter_codes_report.h"

// "Transmetteur", page 2: the codes and words the transmitter reports for
// the central's own events.
class TQuickReport_TransCent : public TransmitterCodesReport {
public:
    explicit TQuickReport_TransCent(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    int CodeRowIndex = 0; // the 0-based event row being printed
    QString SiteVersion;

    void DetailBand_ParametreBeforePrint();
};
