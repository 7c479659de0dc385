/*
 * Prints one framed block per call destination from the destination table. The constructor lays
 * the block out once: a heading, five captioned values on the left, and on the right three
 * acknowledgement flags, listening and end of event. For each row, the detail band's handler
 * rewrites the heading and flag captions from DestinationIndex, which QuickRepBeforePrint resets
 * before opening the table. The PROTOCOLE field of the current row decides the client-code caption
 * and which fields show.
 */
#include "reports/etat_transdest.h"

#include "reports/report_sheet.h"

using namespace reports;

namespace {

// Row pitch: one line height plus one unit of gap.
constexpr double Line = ReportSheet::LineHeight + 1;
constexpr int Destinations = 4;

// The three other destinations, in ascending order, whose acknowledgement
// a destination's three flags stand for.
QList<int> OtherDestinations(int destination)
{
    QList<int> others;
    // Destination 2 gives {1, 3, 4} and destination 1 gives {2, 3, 4}. The size cap stops at
    // three, so a number above 4 would give {1, 2, 3}.
    for (int n = 1; n <= Destinations && others.size() < 3; ++n)
        if (n != destination)
            others << n;
    return others;
}

} // namespace

TQuickReport_TransDestinataire::TQuickReport_TransDestinataire(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres transmetteur destinataires"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Table &destinations = m_bd.Table_Dest;
    doc.dataset = &destinations;
    addPageHeader(QStringLiteral("Impression du "), {QStringLiteral("1"), false});
    const double width = doc.bodySize().width();

    ReportBand &block = doc.addBand(BandKind::Detail, QStringLiteral("DetailBand_Parametre"), 46);
    block.framed = true;
    ReportSheet sheet(block, destinations);
    // Left empty here; the per-row handler writes "Destinataire n".
    ReportElement &heading = sheet.heading(QStringLiteral("QRLabel_Destinataire"), {}, {0, 1, width, 6});
    heading.font.setPointSize(11);
    heading.alignment = Qt::AlignCenter;
    // A 60-wide rule centred under the heading.
    block.line(QStringLiteral("QRShape_Destinataire"), {width / 2 - 30, 7.5, 60, 0});

    constexpr double Top = 10;
    sheet.captionAndValue(QStringLiteral("Réseau"), QStringLiteral("RESEAU"), 4, Top, 36, 50);
    sheet.captionAndValue(QStringLiteral("Téléphone"), QStringLiteral("TELEPHONE"), 4, Top + Line, 36, 50);
    sheet.captionAndValue(QStringLiteral("Protocole"), QStringLiteral("PROTOCOLE"), 4, Top + 2 * Line, 36, 50);
    sheet.captionAndValue(QStringLiteral("Code Client"), QStringLiteral("NU_CLIENT"), 4, Top + 3 * Line, 36, 50);
    sheet.captionAndValue(QStringLiteral("Nom"), QStringLiteral("NOM"), 4, Top + 4 * Line, 36, 50);

    constexpr double Right = 100;
    // The three flag captions start empty and are filled per row with the other destinations'
    // numbers.
    for (int flag = 1; flag <= 3; ++flag)
        sheet.captionAndValue({}, QStringLiteral("ACQ_TEL%1").arg(flag), Right, Top + (flag - 1) * Line, 66, 10);
    sheet.captionAndValue(QStringLiteral("Ecoute"), QStringLiteral("ECOUTE"), Right, Top + 3 * Line, 66, 10);
    sheet.captionAndValue(QStringLiteral("Transmission fin d'événement"), QStringLiteral("FIN_EV"), Right,
                          Top + 4 * Line, 66, 10);

    block.beforePrint = [this] { DetailBand_ParametreBeforePrint(); };
}

void TQuickReport_TransDestinataire::QuickRepBeforePrint()
{
    DestinationIndex = 0;
    OpenSiteTable(m_bd.Table_Dest);
}

void TQuickReport_TransDestinataire::DetailBand_ParametreBeforePrint()
{
    ReportDocument &doc = document();
    // The number shown is the row's position in the table, not a field value.
    const int destination = DestinationIndex + 1;
    doc.element(QStringLiteral("QRLabel_Destinataire"))->text = QStringLiteral("Destinataire %1").arg(destination);
    const QList<int> others = OtherDestinations(destination);
    // With four destinations there are always three others; QList::value would give 0 for a
    // missing one.
    for (int flag = 1; flag <= 3; ++flag)
        doc.element(QStringLiteral("QRLabel_ACQ_TEL%1").arg(flag))->text =
            QStringLiteral("Acquit téléphone %1").arg(others.value(flag - 1));

    // A voice destination greets and names itself; a digital one reports
    // the end of an event under its client code.
    const bool voice = m_bd.Table_Dest.fieldByName(QStringLiteral("PROTOCOLE")).asString() == QLatin1String("PHONIQUE");
    doc.element(QStringLiteral("QRLabel_NU_CLIENT"))->text =
        voice ? QStringLiteral("Message accueil") : QStringLiteral("Code Client");
    // FIN_EV shows only for digital rows, and NOM only for voice rows. Both are set each way on
    // every row, so one row's choice does not carry over to the next.
    showColumn(QStringLiteral("FIN_EV"), !voice);
    doc.setEnabled(QStringLiteral("QRDBText_NOM"), voice);
    // Counted after use, so the first row is destination 1.
    ++DestinationIndex;
}

void TQuickReport_TransDestinataire::QuickRepAfterPrint()
{
    m_bd.Table_Dest.close();
}
