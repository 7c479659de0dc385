// Every report of the print chooser on a site whose every text holds the
// widest value its column can store, rendered to PDF and read back with
// poppler: each printed text is there whole, every word inside the box of
// the text it belongs to.
#include "reports/report_checks.h"
#include "support/detection_site.h"
#include "support/largest_site.h"

#include "reports/print_functions.h"
#include "site/table_catalogue.h"
#include "site/voice_words.h"

#include <QLocale>

using namespace reports;

namespace {

// The widest letter of the report font, so that a column filled with it is
// the widest text the column can hold.
QString Widest(int width)
{
    return QString(width, QLatin1Char('W'));
}

// A number column filled with nines, its decimals after a point.
QString WidestNumber(const CatalogueColumn &column)
{
    if (column.decimals == 0)
        return QString(column.width, QLatin1Char('9'));
    return QString(column.width - column.decimals - 1, QLatin1Char('9')) + QLatin1Char('.') +
           QString(column.decimals, QLatin1Char('9'));
}

// The site row's columns that choose what the reports print: the site's
// identity, firmware and equipment, which the fixture sets.
bool ChoosesWhatPrints(const QString &column)
{
    static const QStringList kept{QStringLiteral("SITE"), QStringLiteral("REF_CENT"), QStringLiteral("VERSION")};
    static const QRegularExpression equipment(QStringLiteral("^(ES|RL|CL|LP)_ADR\\d\\d$"));
    return kept.contains(column) || equipment.match(column).hasMatch();
}

// The SITE.DBF row of the largest site with every text at its widest.
QHash<QString, QString> WidestSiteRow(const QString &refCent)
{
    QHash<QString, QString> values = LargestSite(refCent).values;
    for (const CatalogueColumn &column : SiteIndexTable().columns) {
        if (ChoosesWhatPrints(column.name))
            continue;
        if (column.type == ColumnType::Character)
            values.insert(column.name, Widest(column.width));
        else if (column.type == ColumnType::Numeric)
            values.insert(column.name, WidestNumber(column));
    }
    return values;
}

// Codes that a report turns into texts of its own, set to those giving the
// longest texts; the other columns of these tables are filled as any other.
// Keyed by table and column; a value per row, the last one for the rows
// after it.
const QHash<QString, QStringList> &ChoosingCodes()
{
    static const QHash<QString, QStringList> codes{
        // Voice and digital destinations print different lines.
        {QStringLiteral("DEST.DBF/PROTOCOLE"), {"PHONIQUE", Widest(8), "PHONIQUE", Widest(8)}},
        // The hour duration of the cyclic tests.
        {QStringLiteral("GENER.DBF/TC_CHXJH"), {"H"}},
        {QStringLiteral("SARBONEL.DBF/TC_CHXJH"), {"H"}},
        // "BADGE-CODE", the longest clock-validation text.
        {QStringLiteral("FAMILLE.DBF/VAL_HORL"), {"Q"}},
        {QStringLiteral("RESEAU.DBF/MODE_WIFI"), {"J"}},
        {QStringLiteral("RESEAU.DBF/DHCP"), {"O"}},
        {QStringLiteral("DEST_IP.DBF/MODE_TLS"), {"S", "D"}},
        // Every event routed: the cells then print the stored texts.
        {QStringLiteral("CANAL_IP.DBF/DEST_1"), {"OUI"}},
    };
    return codes;
}

// The texts the reading stores for the 230 voice words, over and over.
QString NextVoiceWord(int &number)
{
    const QString text = *VoiceWordText(number);
    number = (number + 1) % 230;
    return text;
}

// Every row of every table of the open site filled with the widest values
// its columns hold, but the hidden selectors (module, type, keypad) and the
// codes above. The packed monitoring text of the second IP destination
// holds a mode, a port and a site code, each as wide as the column allows.
// The input codes' words hold every voice word in turn instead, so that the
// voice destinations' columns print each of them (their words with blanks
// wrap between words, which letters alone never do).
void FillSiteTablesWidest()
{
    int voiceWord = 0;
    for (const CatalogueTable &table : SiteTables()) {
        const QString path = dbase::DbfFile::findFile(SiteDir, table.fileName);
        dbase::DbfFile file = dbase::DbfFile::load(path);
        for (int row = 0; row < file.recordCount(); ++row) {
            for (const CatalogueColumn &column : table.columns) {
                const int field = file.fieldIndex(column.name);
                if (column.hidden || field < 0)
                    continue;
                const QStringList codes = ChoosingCodes().value(table.fileName + QLatin1Char('/') + column.name);
                if (!codes.isEmpty())
                    file.setText(row, field, codes.at(std::min<qsizetype>(row, codes.size() - 1)));
                else if (table.fileName == QLatin1String("COD_ENT.DBF") && column.name.startsWith(QLatin1String("MOT_")))
                    file.setText(row, field, NextVoiceWord(voiceWord));
                else if (column.type == ColumnType::Character)
                    file.setText(row, field, Widest(column.width));
                else if (column.type == ColumnType::Numeric)
                    file.setText(row, field, WidestNumber(column));
            }
        }
        if (table.fileName == QLatin1String("DEST_IP.DBF") && file.recordCount() > 1) {
            const int monitoring = file.fieldIndex(QStringLiteral("MONITORING"));
            const int width = file.fields().at(monitoring).width;
            const int port = (width - 3) / 2;
            file.setText(1, monitoring,
                         QStringLiteral("C&") + Widest(port) + QLatin1Char('&') + Widest(width - 3 - port));
        }
        file.save(path);
    }
}

QString WithoutBlanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

struct TextBox {
    QString text; // without blanks
    QRectF box;   // points, from the page's top left corner
};

// The texts of a laid-out page and their boxes in PDF points. A frame's
// title is written over its top edge, within the frame's width.
QList<TextBox> TextBoxes(const ReportPages &report, int page)
{
    QList<TextBox> boxes;
    for (const PlacedItem &item : report.pages.at(page).items) {
        if (item.kind == ElementKind::Line || item.text.trimmed().isEmpty())
            continue;
        const QRectF mm = item.rect.translated(report.margins.left(), report.margins.top());
        QRectF box(mm.topLeft() * PointsPerMm, mm.size() * PointsPerMm);
        if (item.kind == ElementKind::Frame) {
            const double lineHeight = 1.2 * item.font.pointSizeF();
            box = QRectF(box.left(), box.top() - lineHeight / 2, box.width(), lineHeight);
        }
        boxes.append({WithoutBlanks(item.text), box});
    }
    return boxes;
}

// Poppler's boxes take a glyph's whole ascent and descent; a text set
// within its box may reach this far past it.
constexpr double GlyphSlack = 1.0; // points

bool Inside(const QRectF &word, const QRectF &box)
{
    return box.adjusted(-GlyphSlack, -GlyphSlack, GlyphSlack, GlyphSlack).contains(word);
}

// What the PDF shows against the layout: each word read back lies inside
// the box of a text that holds it, and each text is found whole among the
// words inside its box, read line by line. One line per fault.
QStringList PrintedOutsideOrLost(const ReportPages &report, const QList<PdfWord> &words)
{
    QStringList faults;
    for (int page = 0; page < report.pages.size(); ++page) {
        const QList<TextBox> texts = TextBoxes(report, page);
        QList<PdfWord> pageWords;
        for (const PdfWord &word : words)
            if (word.page == page + 1)
                pageWords << word;
        std::sort(pageWords.begin(), pageWords.end(), [](const PdfWord &a, const PdfWord &b) {
            return std::pair(qRound(a.box.top()), a.box.left()) < std::pair(qRound(b.box.top()), b.box.left());
        });
        for (const PdfWord &word : pageWords) {
            const QString printed = WithoutBlanks(word.text);
            const bool placed = std::any_of(texts.cbegin(), texts.cend(), [&](const TextBox &text) {
                return Inside(word.box, text.box) && text.text.contains(printed);
            });
            if (!placed)
                faults << QStringLiteral("page %1: \"%2\" printed outside its box").arg(page + 1).arg(word.text);
        }
        for (const TextBox &text : texts) {
            QString inBox;
            for (const PdfWord &word : pageWords)
                if (Inside(word.box, text.box))
                    inBox += WithoutBlanks(word.text);
            if (!inBox.contains(text.text))
                faults << QStringLiteral("page %1: \"%2\" not printed whole (its box shows \"%3\")")
                              .arg(page + 1)
                              .arg(text.text, inBox);
        }
    }
    return faults;
}

} // namespace

class TestReportFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // Every report the chooser prints, on the largest central with every
    // stored text at its widest: nothing runs past its box or is cut, in
    // the layout and in the PDF.
    void widestValuesPrintWhole_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("version");
        const QList<PrintFunction> &functions = PrintFunctionTable();
        for (int f = 0; f < functions.size(); ++f) {
            for (int r = 0; r < functions.at(f).reports.size(); ++r) {
                const QString name = functions.at(f).reports.size() == 1
                                         ? functions.at(f).name
                                         : QStringLiteral("%1 %2").arg(functions.at(f).name).arg(r + 1);
                // The version whose central codes report prints its last
                // rows; the others print the widest version text.
                const bool centralCodes = functions.at(f).name == QLatin1String("Transmetteur") && r == 1;
                QTest::newRow(qPrintable(name)) << f << r << (centralCodes ? QStringLiteral("204/xxx") : Widest(7));
            }
        }
    }
    void widestValuesPrintWhole()
    {
        QFETCH(int, function);
        QFETCH(int, report);
        QFETCH(QString, version);
        const QString refCent = QStringLiteral("7440");
        DetectionSite site(refCent, version, WidestSiteRow(refCent));
        FillSiteTablesWidest();

        const std::unique_ptr<Report> printed = PrintFunctionTable().at(function).reports.at(report)(nullptr, *Site_Bd);
        const ReportPages pages = printed->Render(PrintDay);
        QVERIFY2(!pages.pages.isEmpty(), "the report has no page");
        const QString overruns = Overruns(pages);
        QVERIFY2(overruns.isEmpty(), qPrintable(overruns));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("widest.pdf"));
        QVERIFY(WritePdf(pages, pdf));
        const QList<PdfWord> words = PdfWords(pdf);
        QVERIFY(!words.isEmpty());
        const QStringList faults = PrintedOutsideOrLost(pages, words);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestReportFit)
#include "test_report_fit.moc"
