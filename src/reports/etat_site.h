#pragma once

#include "reports/report.h"
#include "site/site_bd.h"

// "Infos site": the open site's row of SITE.DBF on one page: the customer's
// details, the remote access (secrets masked), the central and the modules
// fitted to it.
class TQuickReport_Site : public reports::Report {
public:
    explicit TQuickReport_Site(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void QuickRepBeforePrint() override;
    void QuickRepAfterPrint() override;

private:
    TSite_Bd &m_bd;
};
