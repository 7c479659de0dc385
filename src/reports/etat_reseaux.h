#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Réseaux LAN/WAN": the central's network module on two pages: addresses,
// security and Wi-Fi, the two IP destinations, then the messaging with its
// event routing, the link test and the monitoring. Every secret is masked.
class TQuickReport_Reseau : public reports::Report {
public:
    explicit TQuickReport_Reseau(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;

    void LoadMailRouting();
    void ShowMailRouting(int line);
    void ShowIpDestinations();
    void ShowMonitoring();
    void ShowWifiMode();
    // The text of a field of an IP destination (1 or 2), empty when the
    // table lacks that row; the table is left on that row.
    QString destinationText(int row, const QString &field);
    void setText(const QString &name, const QString &text);
};
