#pragma once

#include "reports/transmitter_codes_report.h"

// "Transmetteur", page 3 and on: the codes and words the transmitter
// reports for each input of the central and of the I/O modules fitted.
class TQuickReport_TransEnt : public TransmitterCodesReport {
public:
    explicit TQuickReport_TransEnt(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;
};
