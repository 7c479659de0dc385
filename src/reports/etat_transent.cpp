/*
 * Prints the transmitter codes for each input through the shared codes layout, with the ENT number
 * and FONCTION columns. Before printing it opens the COD_ENT rows selected for the site's fitted
 * input modules and reads the destination kinds; afterwards it closes the table.
 */
#include "reports/etat_transent.h"

#include "site/selection_lists.h"

using namespace reports;

TQuickReport_TransEnt::TQuickReport_TransEnt(QWidget *owner, TSite_Bd &bd)
    : TransmitterCodesReport(owner, bd, bd.Table_CodEnt,
                             {QStringLiteral("Paramètres transmetteur codes entrées"),
                              {QStringLiteral("3."), true},
                              QStringLiteral("ENT"),
                              QStringLiteral("Secteur & Fonction"),
                              QStringLiteral("FONCTION")})
{
}

void TQuickReport_TransEnt::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_CodEnt, CodEntSelection(ReadOpenSiteSelection(m_bd).inputModules));
    ReadDestinationKinds();
}

void TQuickReport_TransEnt::QuickRepAfterPrint()
{
    m_bd.Table_CodEnt.close();
}
