/*
 * Lays out the transmitter's general settings as one 200-high column-header band holding six
 * framed groups. Values come from the general table, except the remote-call prefix and the cyclic
 * test lines, which read the second general table. Before printing, both tables are opened, the
 * cyclic test unit is set from the first one, and sectors 5 to 8 of the three sector-condition
 * grids are shown or hidden; after printing, both tables are closed.
 */
#include "reports/etat_transgen.h"

#include "reports/cyclic_test_lines.h"

using namespace reports;

namespace {

constexpr double Line = ReportSheet::LineHeight + 1;
constexpr double ConditionWidth = 26;

// Sectors 1 to 4 in a left column and 5 to 8 in a right one, each number
// after its condition; the number is named after its field, so that the
// sectors a model lacks hide as a column.
void AddSectorConditions(ReportSheet &sheet, const QString &caption, const QString &prefix, double x, double y)
{
    // The title caption is named prefix + "Titre", apart from the per-sector fields.
    sheet.caption(prefix + QStringLiteral("Titre"), caption, {x, y, 60, ReportSheet::LineHeight});
    for (int sector = 1; sector <= 8; ++sector) {
        const QString field = prefix + QString::number(sector);
        // Sector 6 with x = 90 lands at x 140 in row 2. Its top is y + 2·Line − 0.5, because (Line
        // − LineHeight) / 2 is 0.5, which centres the Line-high box on the LineHeight grid.
        const double left = x + (sector <= 4 ? 4 : 50);
        // A whole line high, for a condition wrapped on two lines.
        const double top = y + Line * (1 + (sector - 1) % 4) - (Line - ReportSheet::LineHeight) / 2;
        sheet.value(field, {left, top, ConditionWidth, Line});
        // The number sits right after the 26-wide condition box.
        sheet.caption(field, QString::number(sector), {left + ConditionWidth, top, 8, Line});
    }
}

} // namespace

TQuickReport_TransGener::TQuickReport_TransGener(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres transmetteur généraux"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Table &general = m_bd.Table_Gener;
    dbase::Table &general1 = m_bd.Table_Gener1;
    // Fields of the second table are bound to it explicitly where they are added.
    doc.dataset = &general;
    addPageHeader(QStringLiteral("Impression du "), {QStringLiteral("4"), false});
    const double width = doc.bodySize().width();
    ReportSheet sheet(doc.addBand(BandKind::ColumnHeader, QStringLiteral("PageLayout"), 200), general);
    ReportBand &page = sheet.band();
    // The two-column frames take half − 2 each, with a 4-unit gap at the middle, so the right
    // frame ends exactly at the body width.
    const double half = width / 2;

    page.frame(QStringLiteral("QRShape_Divers"), {0, 4, width, 18}, QStringLiteral(" Divers "));
    sheet.captionOverValue(QStringLiteral("Préfixe Autocom"), QStringLiteral("PREFIXE"), 4, 9, 50);
    sheet.captionOverValue(QStringLiteral("Mode Acquit"), QStringLiteral("ACQUIT"), 70, 9, 50);
    sheet.captionOverValue(QStringLiteral("Retard RTC"), QStringLiteral("RET_RTC"), 136, 9, 50);

    page.frame(QStringLiteral("QRShape_Acces"), {0, 28, half - 2, 44}, QStringLiteral(" Accès distant "));
    sheet.captionOverValue(QStringLiteral("Télégestion"), QStringLiteral("TG"), 4, 33, 30);
    sheet.captionOverValue(QStringLiteral("Paramètrage"), QStringLiteral("PG"), 40, 33, 30);
    // Starts 2.5 lines down, clear of the caption-over-value pairs at 33.
    sheet.captionAndValue(QStringLiteral("N° Réappel"), QStringLiteral("REAPPEL"), 4, 33 + 2.5 * Line, 40, 44);
    // The last argument makes PRF_DIST read the second general table instead of the band's own.
    sheet.captionAndValue(QStringLiteral("Préfixe pour appel"), QStringLiteral("PRF_DIST"), 4, 33 + 3.5 * Line, 40, 10,
                          false, &general1);

    page.frame(QStringLiteral("QRShape_Test"), {half + 2, 28, half - 2, 44}, QStringLiteral(" Test cyclique RTC "));
    AddCyclicTestLines(sheet, half + 6, 33, general1);

    page.frame(QStringLiteral("QRShape_Reponse"), {0, 78, width, 44}, QStringLiteral(" Réponse transmetteur "));
    sheet.captionAndValue(QStringLiteral("Nb Sonneries"), QStringLiteral("REP_SON"), 4, 83, 34, 10);
    sheet.captionAndValue(QStringLiteral("Au 2eme Appel"), QStringLiteral("REP_2AP"), 4, 83 + Line, 34, 10);
    // Placed at x 90, beside the ring-count rows in the same frame.
    AddSectorConditions(sheet, QStringLiteral("Conditions par secteur"), QStringLiteral("REP_ASS"), 90, 83);

    page.frame(QStringLiteral("QRShape_Evenements"), {0, 128, half - 2, 38},
               QStringLiteral(" Transmission événements "));
    AddSectorConditions(sheet, QStringLiteral("Conditions par secteur"), QStringLiteral("EV_ASS"), 2, 133);

    page.frame(QStringLiteral("QRShape_MA"), {half + 2, 128, half - 2, 38}, QStringLiteral(" Transmission M/A "));
    AddSectorConditions(sheet, QStringLiteral("Condition par secteur"), QStringLiteral("MA_ASS"), half + 4, 133);
}

void TQuickReport_TransGener::QuickRepBeforePrint()
{
    // Both tables must be open before ShowCyclicTestUnit reads the first.
    OpenSiteTable(m_bd.Table_Gener);
    OpenSiteTable(m_bd.Table_Gener1);
    ShowCyclicTestUnit(document(), m_bd.Table_Gener);
    // These are the prefixes given to AddSectorConditions, whose sector fields are named prefix +
    // number.
    showSectorsFiveToEight({QStringLiteral("REP_ASS"), QStringLiteral("EV_ASS"), QStringLiteral("MA_ASS")});
}

void TQuickReport_TransGener::QuickRepAfterPrint()
{
    m_bd.Table_Gener.close();
    m_bd.Table_Gener1.close();
}
