/*
 * Builds the proximity reader report, which prints one framed detail block per row of Table_prox.
 * The constructor lays the block out once, and the report engine fills it from the dataset. The
 * reader's name sits on top, the door-contact values on the left, the access rules in the middle
 * and sectors S1 to S8 on the right. Each value is a field bound to the Table_prox column that has
 * the same name. Before printing, the table is opened with a query built from the open site's
 * reader list, and after printing it is closed, so the two overrides work as a pair.
 */
#include "reports/etat_prox.h"

#include "site/selection_lists.h"

using namespace reports;

namespace {

constexpr double BlockHeight = 56;
constexpr double Line = 5;
// Sector rows are tighter than Line so that all eight fit. The last one starts at 14 + 7 × 4.5 =
// 45.5 and ends at 50, still inside BlockHeight.
constexpr double SectorLine = 4.5;

} // namespace

TQuickReport_Prox::TQuickReport_Prox(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des lecteurs de proximité."))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    // When no reader is selected the table stays closed, and this flag still lets the page header
    // print.
    doc.printIfEmpty = true;
    doc.dataset = &m_bd.Table_prox;
    addPageHeader(QStringLiteral("Impression du "), {});
    const double width = doc.bodySize().width();
    dbase::Dataset &prox = m_bd.Table_prox;

    ReportBand &block = doc.addBand(BandKind::Detail, QStringLiteral("DetailBand"), BlockHeight);
    block.framed = true;
    ReportElement &name =
        block.field(QStringLiteral("QRDBText_LECTEUR"), {0, 1, width, 6}, prox, QStringLiteral("LECTEUR"));
    name.font.setPointSize(12);
    name.font.setUnderline(true);
    name.alignment = Qt::AlignCenter;

    QFont small = doc.font;
    small.setPointSize(9);
    // The label is named QRLabel_ plus the field, so each caption can be found by its column name;
    // it is returned so the caller can change it further.
    const auto caption = [&](const QString &field, const QString &text, const QRectF &rect) -> ReportElement & {
        ReportElement &label = block.label(QStringLiteral("QRLabel_") + field, rect, text);
        label.font = small;
        return label;
    };
    // The value element is named QRDBText_ plus the field and is bound to the Table_prox column of
    // that name.
    const auto value = [&](const QString &field, const QRectF &rect) {
        block.field(QStringLiteral("QRDBText_") + field, rect, prox, field).font = small;
    };
    const auto heading = [&](const QString &name, const QString &text, const QRectF &rect) {
        ReportElement &label = block.label(name, rect, text);
        label.font = small;
        label.font.setBold(true);
    };

    // The door contact, each value to the right of its caption.
    heading(QStringLiteral("QRLabel_Contact"), QStringLiteral("Contact de porte"), {3, 9, 60, Line});
    const QList<std::pair<QString, QString>> door{
        {QStringLiteral("CP_RET"), QStringLiteral("Autorisation passage")},
        {QStringLiteral("CP_AL"), QStringLiteral("Alarme porte ouverte")},
        {QStringLiteral("FORCE"), QStringLiteral("Porte forçée")},
        {QStringLiteral("BUZ_AL"), QStringLiteral("Buzzer porte ouverte")},
        {QStringLiteral("RELAIS"), QStringLiteral("Tempo. relais ouverture")},
    };
    double y = 15;
    for (const auto &[field, text] : door) {
        caption(field, text, {3, y, 44, Line});
        value(field, {48, y, 12, Line});
        // Each door row is Line plus 1 below the last, so the rows start at 15, 21, 27, 33 and 39,
        // and the last one ends at 44.
        y += Line + 1;
    }

    // The reader's access rules, each value under its caption or beside it.
    const double middle = 64;
    caption(QStringLiteral("LIBRE"), QStringLiteral("Accés libre horloge"), {middle, 9, 72, Line});
    value(QStringLiteral("LIBRE"), {middle + 4, 14, 68, Line});
    caption(QStringLiteral("SECOURS"), QStringLiteral("Centrale déconnectée mode secours"), {middle, 20, 72, Line});
    value(QStringLiteral("SECOURS"), {middle + 4, 25, 68, Line});
    caption(QStringLiteral("BADGE"), QStringLiteral("Badge mémorisé"), {middle, 31, 72, Line});
    value(QStringLiteral("BADGE"), {middle + 4, 36, 68, Line});
    caption(QStringLiteral("LG"), QStringLiteral("Longueur N°badge"), {middle, 42, 36, Line});
    value(QStringLiteral("LG"), {middle + 36, 42, 12, Line});
    caption(QStringLiteral("SAS"), QStringLiteral("Fonction SAS"), {middle, 48, 36, Line});
    value(QStringLiteral("SAS"), {middle + 36, 48, 12, Line});

    // The sectors, one under the other.
    const double right = 146;
    heading(QStringLiteral("QRLabel_Secteurs"), QStringLiteral("Secteurs associés"), {right, 9, width - right, Line});
    // The sector fields are S1 to S8, each with a caption of the same text at right + 4 and its
    // value 10 further right.
    for (int sector = 1; sector <= 8; ++sector) {
        const QString field = QStringLiteral("S%1").arg(sector);
        const double top = 14 + (sector - 1) * SectorLine;
        caption(field, field, {right + 4, top, 8, SectorLine});
        value(field, {right + 14, top, 10, SectorLine});
    }
}

void TQuickReport_Prox::QuickRepBeforePrint()
{
    // Without a reader fitted the table stays closed: the header prints alone.
    const QString readers = ReadOpenSiteSelection(m_bd).readers;
    // The query is opened only when the selection lists at least one reader.
    if (!IsEmptyInList(readers))
        OpenSiteQuery(m_bd.Table_prox, ProxSelection(readers));
    // The prefix S is the one the sector fields S1 to S8 were built with.
    showSectorsFiveToEight({QStringLiteral("S")});
}

void TQuickReport_Prox::QuickRepAfterPrint()
{
    // Closing here means the next print reopens the table with the selection current at that time.
    m_bd.Table_prox.close();
}
