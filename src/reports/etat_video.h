#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Zones vidéo": the video zone of every input of the central and of the I/O modules fitted.
class TQuickReport_Video : public reports::Report {
public:
    explicit TQuickReport_Video(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
