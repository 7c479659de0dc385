/*
 * Builds the keypad report: a grouped header, four keypad columns, then sector columns under one
 * "Secteurs associés" caption, all bound to Table_clavier. Before printing, the fitted keypads are
 * read from the open site's selection, and they decide the query.
 */
#include "reports/etat_clav.h"

#include "site/selection_lists.h"

using namespace reports;

TQuickReport_Clavier::TQuickReport_Clavier(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des claviers"))
    , m_bd(bd)
{
    addPageHeader(QStringLiteral("Impression du "), {}, GroupedHeaderHeight);
    QList<Column> columns{
        {QStringLiteral("Clavier"), QStringLiteral("CLAVIER"), 30},
        {QStringLiteral("Buzzer"), QStringLiteral("BUZZER"), 20},
        {QStringLiteral("Eclairage"), QStringLiteral("ECLAIRAGE"), 22},
        {QStringLiteral("Aff.Sect"), QStringLiteral("AFFICH"), 22},
    };
    // The sector columns carry a group caption, which is why the grouped header height and caption
    // top are used.
    columns << SectorColumns(QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("Secteurs associés"), 8);
    addColumns(m_bd.Table_clavier, GroupedCaptionTop, columns);
}

void TQuickReport_Clavier::QuickRepBeforePrint()
{
    // Without a keypad fitted the table stays closed and nothing prints.
    const QString keypads = ReadOpenSiteSelection(m_bd).keypads;
    if (!IsEmptyInList(keypads))
        OpenSiteQuery(m_bd.Table_clavier, ClavierSelection(keypads));
    showSectorsFiveToEight({QStringLiteral("S")});
}

void TQuickReport_Clavier::QuickRepAfterPrint()
{
    m_bd.Table_clavier.close();
}
