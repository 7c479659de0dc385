/*
 * Lays out the columns shared by the transmitter codes reports and then adapts them to each
 * destination's kind. The constructor builds a page header of bold captions and a framed detail
 * band of fields bound to `rows`, naming every element by a fixed scheme. ReadDestinationKinds
 * later looks those elements up by the same names, so it needs the constructor's elements to exist
 * and the names to agree. It enables the word fields and renames the captions only for voice
 * destinations.
 */
#include "reports/transmitter_codes_report.h"

using namespace reports;

namespace {

// Column widths in the report's units: 10 + 36 + 4 destinations × 2 × 17.75 gives a row 188 wide.
constexpr double NumberWidth = 10;
constexpr double TextWidth = 36;
constexpr double CodeWidth = 17.75;
// Tall enough for a code or a voice word wrapped on two lines at the
// smallest size.
constexpr double LineHeight = 5.5;
// Inset of each cell's text from its column edges.
constexpr double CellPadding = 0.5;
// Word fields use this point size, smaller than the 9-point value font.
constexpr double WordPoints = 7;

// Used both to create the caption and to find it again in ReadDestinationKinds, so the two stay in
// step.
QString BeginCaptionName(int destination)
{
    return QStringLiteral("QRLabel_Debut%1").arg(destination);
}

QString EndCaptionName(int destination)
{
    return QStringLiteral("QRLabel_Fin%1").arg(destination);
}

} // namespace

TransmitterCodesReport::TransmitterCodesReport(QWidget *owner, TSite_Bd &bd, dbase::Dataset &rows, const Layout &layout)
    : Report(owner, layout.title)
    , m_bd(bd)
{
    ReportDocument &doc = document();
    doc.dataset = &rows;
    ReportBand &header = addPageHeader(QStringLiteral("Impression du "), layout.marker, GroupedHeaderHeight);
    // Two lines of 5.5 plus 1, so 12 high: the codes on the first line and the voice words under
    // them.
    ReportBand &detail = doc.addBand(BandKind::Detail, QStringLiteral("DetailBand_Parametre"), 2 * LineHeight + 1);
    detail.framed = true;

    // All three fonts start from the document font: captions are 9-point bold, values are 9-point
    // regular, and words are 7-point regular.
    QFont captionFont = doc.font;
    captionFont.setPointSize(9);
    captionFont.setBold(true);
    QFont valueFont = captionFont;
    valueFont.setBold(false);
    QFont wordFont = valueFont;
    wordFont.setPointSize(WordPoints);

    // Returns the label so that a caller can change more of it, as the destination headings do
    // with their alignment.
    const auto caption = [&](const QString &name, const QRectF &rect, const QString &text) -> ReportElement & {
        ReportElement &label = header.label(name, rect, text);
        label.font = captionFont;
        return label;
    };
    // The field element is named "QRDBText_" + the column. ReadDestinationKinds rebuilds that name
    // to switch the word fields on or off.
    const auto value = [&](const QString &field, const QRectF &rect, const QFont &font) {
        detail.field(QStringLiteral("QRDBText_") + field, rect, rows, field).font = font;
    };
    const double top = GroupedCaptionTop;
    caption(QStringLiteral("QRLabel_") + layout.numberField, {CellPadding, top, NumberWidth, 5}, QStringLiteral("N°"));
    value(layout.numberField, {CellPadding, 0, NumberWidth - CellPadding, LineHeight}, valueFont);
    caption(QStringLiteral("QRLabel_") + layout.textField,
            {NumberWidth + CellPadding, top, TextWidth - 2 * CellPadding, 5}, layout.textCaption);
    value(layout.textField, {NumberWidth + CellPadding, 0, TextWidth - 2 * CellPadding, LineHeight}, valueFont);

    for (int destination = 1; destination <= 4; ++destination) {
        // Each destination spans two code columns after the number and text columns: destination 1
        // starts at 46 and destination 3 at 46 + 2 × 35.5 = 117.
        const double left = NumberWidth + TextWidth + (destination - 1) * 2 * CodeWidth;
        // The heading sits 6 above the begin and end captions and spans both of their columns.
        caption(QStringLiteral("QRLabel_Destinataire%1").arg(destination), {left, top - 6, 2 * CodeWidth, 5},
                QStringLiteral("Destinataire %1").arg(destination))
            .alignment = Qt::AlignCenter;
        // Begin and end rectangles are laid out at detail-row height 0. The captions reuse them
        // shifted down by `top` into the header.
        const QRectF begin(left + CellPadding, 0, CodeWidth - 2 * CellPadding, LineHeight);
        const QRectF end = begin.translated(CodeWidth, 0);
        caption(BeginCaptionName(destination), begin.translated(0, top),
                destination == 1 ? QStringLiteral("début") : QStringLiteral("Début"));
        caption(EndCaptionName(destination), end.translated(0, top), QStringLiteral("Fin"));
        value(CodeField('D', destination), begin, valueFont);
        value(CodeField('F', destination), end, valueFont);
        // Each word field sits one line below its code field, in the same column.
        value(WordField(1, destination), begin.translated(0, LineHeight), wordFont);
        value(WordField(2, destination), end.translated(0, LineHeight), wordFont);
    }
}

// Destinations default to digital. Only a PROTOCOLE of exactly "PHONIQUE" makes a slot 'P'. The
// loop stops after four rows or at the end of the table: a table whose second row is voice gives
// {'D','P','D','D'}.
void TransmitterCodesReport::ReadDestinationKinds()
{
    dbase::Table &destinations = m_bd.Table_Dest;
    OpenSiteTable(destinations);
    DestinationKinds.fill('D');
    destinations.first();
    for (std::size_t i = 0; i < DestinationKinds.size() && !destinations.eof(); ++i, destinations.next())
        DestinationKinds[i] =
            destinations.fieldByName(QStringLiteral("PROTOCOLE")).asString() == QLatin1String("PHONIQUE") ? 'P' : 'D';
    destinations.close();

    ReportDocument &doc = document();
    // Digital destinations keep the "Début"/"Fin" captions set by the constructor, and their word
    // fields are disabled.
    for (int destination = 1; destination <= 4; ++destination) {
        const bool voice = DestinationKinds[destination - 1] == 'P';
        doc.setEnabled(QStringLiteral("QRDBText_") + WordField(1, destination), voice);
        doc.setEnabled(QStringLiteral("QRDBText_") + WordField(2, destination), voice);
        if (voice) {
            doc.element(BeginCaptionName(destination))->text = QStringLiteral("Mot 1");
            doc.element(EndCaptionName(destination))->text = QStringLiteral("Mot 2");
        }
    }
}

// The edge letter and the destination are joined with no separator: 'F', 2 gives "COD_F2".
QString TransmitterCodesReport::CodeField(char edge, int destination)
{
    return QStringLiteral("COD_%1%2").arg(QLatin1Char(edge)).arg(destination);
}

// Word 2 of destination 3 gives "MOT_23".
QString TransmitterCodesReport::WordField(int word, int destination)
{
    return QStringLiteral("MOT_%1%2").arg(word).arg(destination);
}
