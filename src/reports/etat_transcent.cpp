/*
 * Prints the central's own event codes from COD_CENT.DBF through the shared transmitter-codes
 * layout, and hides per row the fields that do not apply. QuickRepBeforePrint reads the site's
 * firmware version, opens the code table, resets CodeRowIndex and reads the destination kinds. The
 * detail band's handler, hooked in the constructor, then disables fields as the row index climbs,
 * and QuickRepAfterPrint closes the table.
 */
#include "reports/etat_transcent.h"

using namespace reports;

namespace {

// Events 1 to 6 can be spoken; the others are digital only.
constexpr int SpokenEvents = 6;
// Events 14 to 17 print only for the 204 firmware.
constexpr int EventsBeforeVersion204 = 13;

} // namespace

TQuickReport_TransCent::TQuickReport_TransCent(QWidget *owner, TSite_Bd &bd)
    : TransmitterCodesReport(owner, bd, bd.Table_CodCent,
                             {QStringLiteral("Paramètres transmetteur codes centrale"),
                              {QStringLiteral("2"), false},
                              QStringLiteral("NUM"),
                              QStringLiteral("Libellés"),
                              QStringLiteral("DESCRIPTIF")})
{
    document().band(BandKind::Detail)->beforePrint = [this] { DetailBand_ParametreBeforePrint(); };
}

void TQuickReport_TransCent::QuickRepBeforePrint()
{
    dbase::Query &site = m_bd.Query_site;
    OpenSiteRow(site);
    // With no site row the version is empty, which fails the test below, so every row from event
    // 14 on is hidden.
    SiteVersion = site.recordCount() > 0 ? site.fieldByName(QStringLiteral("VERSION")).asString() : QString();
    site.close();
    OpenSiteQuery(m_bd.Table_CodCent, QStringLiteral("SELECT * FROM COD_CENT.DBF"));
    // Reset here so that a second print starts again at event 1.
    CodeRowIndex = 0;
    ReadDestinationKinds();
}

// The rows come in table order; what one row hides stays hidden for the
// rows after it.
void TQuickReport_TransCent::DetailBand_ParametreBeforePrint()
{
    ReportDocument &doc = document();
    // CodeRowIndex 6 is event 7, the first digital-only row. Both word fields of all four
    // destinations go off, and so do the D and F code fields of each destination whose kind is
    // 'P'.
    if (CodeRowIndex >= SpokenEvents) {
        for (int destination = 1; destination <= 4; ++destination) {
            doc.setEnabled(QStringLiteral("QRDBText_") + WordField(1, destination), false);
            doc.setEnabled(QStringLiteral("QRDBText_") + WordField(2, destination), false);
            if (DestinationKinds[destination - 1] == 'P') {
                doc.setEnabled(QStringLiteral("QRDBText_") + CodeField('D', destination), false);
                doc.setEnabled(QStringLiteral("QRDBText_") + CodeField('F', destination), false);
            }
        }
    }
    // CodeRowIndex 13 is event 14. Unless the version is exactly "204/xxx", the number, the
    // description and every code field go off.
    if (CodeRowIndex >= EventsBeforeVersion204 && SiteVersion != QLatin1String("204/xxx")) {
        doc.setEnabled(QStringLiteral("QRDBText_NUM"), false);
        doc.setEnabled(QStringLiteral("QRDBText_DESCRIPTIF"), false);
        for (int destination = 1; destination <= 4; ++destination) {
            doc.setEnabled(QStringLiteral("QRDBText_") + CodeField('D', destination), false);
            doc.setEnabled(QStringLiteral("QRDBText_") + CodeField('F', destination), false);
        }
    }
    // Counted after the checks, so the index is 0-based for the row being printed.
    ++CodeRowIndex;
}

void TQuickReport_TransCent::QuickRepAfterPrint()
{
    m_bd.Table_CodCent.close();
}
