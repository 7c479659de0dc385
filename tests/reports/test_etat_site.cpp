// The site report, rendered to PDF and read back with poppler's tools.
#include "reports/pdf_reader.h"
#include "support/detection_site.h"

#include "reports/etat_site.h"
#include "reports/report_renderer.h"

#include <QLocale>

using namespace reports;

namespace {

// The print day handed to every Render call; printsTheSiteRowOnOnePage expects it back in the
// header in day/month/year form.
const QDate PrintDay(2026, 12, 14);

// A customer's site with a few modules fitted.
QHash<QString, QString> CustomerRow()
{
    // The site row keyed by column name. DATE is stored year first and is expected printed day
    // first. The MOT_PASSE and CODE_DIST values must never reach the printed text. The test
    // expects ES_ADR03 under the first "EXM 03", RL_ADR03 under the second, CL_ADR02 under
    // "Clavier 2" and LP_ADR01 under "Lect Prox 1".
    return {
        {"NOM", "Résidence Les Pins"},
        {"SOCIETE", "Quilor"},
        {"ADRESSE", "12 rue des Lilas"},
        {"S_ADRESSE", "Bâtiment B"},
        {"CODE_POST", "69003"},
        {"VILLE", "Lyon"},
        {"DATE", "20240315"},
        {"TELEPHONE", "0478000000"},
        {"TELECOPIE", "0478000001"},
        {"TELE_SITE", "0478123456"},
        {"MOT_PASSE", "Zq"},
        {"CODE_DIST", "Xv9Kw2"},
        {"ES_ADR03", "O"},
        {"RL_ADR03", "8"},
        {"CL_ADR02", "O"},
        {"LP_ADR01", "O"},
        {"IMP", "O"},
        {"GSM", "O"},
    };
}

// Renders the report for the site the caller's DetectionSite has set up and writes it into dir. It
// returns an empty string when WritePdf fails, which callers check with isEmpty. The file lasts
// only as long as dir.
QString RenderSitePdf(const QTemporaryDir &dir)
{
    TQuickReport_Site report(nullptr);
    const ReportPages pages = report.Render(PrintDay);
    const QString path = dir.filePath(QStringLiteral("site.pdf"));
    return WritePdf(pages, path) ? path : QString();
}

// The word printed right under another one (same column, next line).
QString WordUnder(const QList<PdfWord> &words, const PdfWord &above)
{
    // Linear scan in which the first match wins. A word qualifies when it is on the same page, its
    // left edge is within 1.5 mm of the caption's, and its top lies below the caption's bottom by
    // less than 4 mm. A flag 1 mm to the right and 2 mm lower matches; one 5 mm lower does not.
    for (const PdfWord &word : words)
        if (word.page == above.page && qAbs(word.box.left() - above.box.left()) < 1.5 * PointsPerMm &&
            word.box.top() > above.box.bottom() && word.box.top() < above.box.bottom() + 4 * PointsPerMm)
            return word.text;
    // Nothing under the caption gives an empty string, so the caller's QCOMPARE against a flag
    // fails.
    return {};
}

// The flag under the given occurrence of a caption of several words.
QString FlagUnder(const QList<PdfWord> &words, const QStringList &caption, int occurrence)
{
    // Slides a window of caption.size() consecutive words over the list. The bound keeps i + k
    // inside it, and an empty word list never enters the loop.
    for (qsizetype i = 0; i + caption.size() <= words.size(); ++i) {
        bool matches = true;
        for (qsizetype k = 0; k < caption.size(); ++k)
            matches = matches && words.at(i + k).text == caption.at(k);
        // occurrence is decremented only on a full match and tested before the decrement, so 0
        // picks the first match and 1 the second. The flag is looked up under the caption's first
        // word.
        if (matches && occurrence-- == 0)
            return WordUnder(words, words.at(i));
    }
    // A text no flag can have, so a caption that is not found shows plainly in the failure
    // message.
    return QStringLiteral("(no caption)");
}

} // namespace

class TestEtatSite : public QObject {
    Q_OBJECT
private slots:
    // Sets the default locale before any test runs, so the dates the report formats come out in
    // the French forms the expectations use.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // One A4 page: the header, then the four groups in their order, each
    // caption with its value, the secrets masked, the flags under their
    // module; the data is closed afterwards.
    void printsTheSiteRowOnOnePage()
    {
        // Must stay alive until the report has rendered, since it is the site the report reads.
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"), CustomerRow());
        QTemporaryDir dir;
        const QString pdf = RenderSitePdf(dir);
        QVERIFY(!pdf.isEmpty());
        // The site table must be closed again after a successful render.
        QVERIFY(!Site_Bd->Table_Modif_Site.isActive());
        QCOMPARE(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY(PdfInfo(pdf, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));

        // Only the first page is needed, since the page count was just checked to be one.
        const QString text = PdfPageTexts(pdf).first();
        // Fragments in reading order. Each secret is expected as eight asterisks, and the module
        // columns listed are only the first and last of each group.
        const QStringList inOrder{"Impression du 14/12/2026",
                                  "Paramètres site",
                                  "Coordonnées client",
                                  "Nom",
                                  "Résidence Les Pins",
                                  "Date création",
                                  "15/03/2024",
                                  "Société",
                                  "Quilor",
                                  "Téléphone",
                                  "0478000000",
                                  "Adresse",
                                  "12 rue des Lilas",
                                  "Télécopie",
                                  "0478000001",
                                  "Suite Adresse",
                                  "Bâtiment B",
                                  "Code postal",
                                  "69003",
                                  "Ville",
                                  "Lyon",
                                  "Accès distant",
                                  "Centrale",
                                  "Mot de passe",
                                  "********",
                                  "Référence",
                                  "7440",
                                  "Code distant",
                                  "********",
                                  "Version",
                                  "206/xxx",
                                  "Téléphone site",
                                  "0478123456",
                                  "NFA2P",
                                  "Modules raccordés",
                                  "Référence 4130-4131",
                                  "EXM 01",
                                  "EXM 08",
                                  "EXM 09",
                                  "EXM 15",
                                  "Extension sorties EXM avec platine relais référence 4264",
                                  "Référence 4370-4371-4371K",
                                  "Clavier 0",
                                  "Clavier 7",
                                  "Référence 4132-4372",
                                  "Lect Prox 0",
                                  "Lect Prox 7",
                                  "Référence 4180",
                                  "Référence 8740R",
                                  "Référence 8620P",
                                  "Interface imprimante",
                                  "Transmetteur téléphonique",
                                  "Interface GSM"};
        // Each search starts just past the previous match, so the loop checks order as well as
        // presence. A fragment that occurs only earlier on the page fails.
        qsizetype from = 0;
        for (const QString &expected : inOrder) {
            const qsizetype at = text.indexOf(expected, from);
            // The failure message names the fragment, where the search started and the whole page
            // text.
            QVERIFY2(at >= 0, qPrintable(expected + QStringLiteral(" after position ") + QString::number(from) +
                                         QStringLiteral(" in\n") + text));
            from = at + expected.size();
        }
        // The raw secrets must be absent anywhere on the page, not just after their captions.
        QVERIFY(!text.contains(QStringLiteral("Zq")));
        QVERIFY(!text.contains(QStringLiteral("Xv9Kw2")));

        // Flags are single letters that indexOf would find anywhere, so they are checked by
        // position in the word boxes instead.
        const QList<PdfWord> words = PdfWords(pdf);
        // "EXM 03" prints twice, in the modules group and again under the relay heading. The
        // second occurrence carries the relay value.
        QCOMPARE(FlagUnder(words, {"EXM", "03"}, 0), QStringLiteral("O"));
        QCOMPARE(FlagUnder(words, {"EXM", "03"}, 1), QStringLiteral("8"));
        // The row has no RL_ADR04, so this "4" does not come from CustomerRow.
        QCOMPARE(FlagUnder(words, {"EXM", "04"}, 1), QStringLiteral("4"));
        QCOMPARE(FlagUnder(words, {"Clavier", "2"}, 0), QStringLiteral("O"));
        QCOMPARE(FlagUnder(words, {"Lect", "Prox", "1"}, 0), QStringLiteral("O"));
        // The row has no LP_ADR02, and the reader column is expected to print "N".
        QCOMPARE(FlagUnder(words, {"Lect", "Prox", "2"}, 0), QStringLiteral("N"));
    }

    // A secret prints eight asterisks whatever its length, and nothing when
    // it is empty.
    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("remoteCode");
        QTest::addColumn<QString>("passwordLine");
        QTest::addColumn<QString>("remoteLine");
        // An empty secret prints its caption alone; any other length prints exactly eight
        // asterisks.
        QTest::newRow("one character, empty code") << "7"
                                                   << ""
                                                   << "Mot de passe ********"
                                                   << "Code distant";
        QTest::newRow("eight characters, six") << "Abcdefgh"
                                               << "Q1w2E3"
                                               << "Mot de passe ********"
                                               << "Code distant ********";
        QTest::newRow("none") << ""
                              << ""
                              << "Mot de passe"
                              << "Code distant";
    }
    void secretsAreMasked()
    {
        QFETCH(QString, password);
        QFETCH(QString, remoteCode);
        QFETCH(QString, passwordLine);
        QFETCH(QString, remoteLine);
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"),
                           {{"MOT_PASSE", password}, {"CODE_DIST", remoteCode}});
        // Reads the placed items directly, without a PDF, so the value's item kind can be checked.
        TQuickReport_Site report(nullptr);
        const ReportPages pages = report.Render(PrintDay);
        QCOMPARE(pages.pages.size(), 1);
        QStringList lines;
        // For each caption, appends the item right after it only when that item is a non-empty
        // DataField. An empty secret therefore leaves the caption bare, as in the "Code distant"
        // rows.
        for (const QString &caption : {QStringLiteral("Mot de passe"), QStringLiteral("Code distant")}) {
            QString line = caption;
            const QList<PlacedItem> &items = pages.pages.first().items;
            for (qsizetype i = 0; i < items.size(); ++i)
                if (items.at(i).text == caption && i + 1 < items.size() && !items.at(i + 1).text.isEmpty() &&
                    items.at(i + 1).kind == ElementKind::DataField)
                    line += QLatin1Char(' ') + items.at(i + 1).text;
            lines << line;
        }
        QCOMPARE(lines, QStringList({passwordLine, remoteLine}));
    }

    // Each model prints the module, keypad and reader columns it can have;
    // every heading prints whatever the model.
    void columnsFollowTheModel_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("modules");
        QTest::addColumn<int>("keypads");
        // Model reference mapped to the highest module number and the keypad/reader count; 7410
        // has no module at all.
        QTest::newRow("7410, no module") << "7410" << 0 << 4;
        QTest::newRow("7420") << "7420" << 2 << 4;
        QTest::newRow("7411") << "7411" << 2 << 4;
        QTest::newRow("7421") << "7421" << 7 << 4;
        QTest::newRow("7440") << "7440" << 15 << 8;
        QTest::newRow("7441") << "7441" << 15 << 8;
    }
    void columnsFollowTheModel()
    {
        QFETCH(QString, refCent);
        QFETCH(int, modules);
        QFETCH(int, keypads);
        DetectionSite site(refCent, QStringLiteral("206/xxx"));
        QTemporaryDir dir;
        const QString pdf = RenderSitePdf(dir);
        const QList<PdfWord> words = PdfWords(pdf);
        // Counts whole words that are exactly equal, so "EXM" does not match "EXM01" or heading
        // fragments.
        const auto count = [&words](const QString &text) {
            return std::count_if(words.cbegin(), words.cend(), [&text](const PdfWord &w) { return w.text == text; });
        };
        // Each module prints as "EXM nn" twice (module group and relay group), plus once in the
        // relay heading. For 7440 that gives 2*15+1 = 31.
        QCOMPARE(count(QStringLiteral("EXM")), 2 * modules + 1); // and the relay heading's
        // Keypad and reader columns share a count: one "Clavier n" and one "Lect Prox n" per
        // keypad.
        QCOMPARE(count(QStringLiteral("Clavier")), keypads);
        QCOMPARE(count(QStringLiteral("Prox")), keypads);
        const QString text = PdfPageTexts(pdf).first();
        for (const char *heading : {"Référence 4130-4131", "Extension sorties EXM avec platine relais référence 4264",
                                    "Référence 4370-4371-4371K", "Référence 4132-4372", "Référence 4180",
                                    "Référence 8740R", "Référence 8620P"})
            QVERIFY2(text.contains(heading), qPrintable(heading));
        // Two digits with zero padding, so 7 gives "EXM 07". With 0 modules the text "EXM 00" must
        // be absent.
        const QString lastModule = QStringLiteral("EXM %1").arg(modules, 2, 10, QLatin1Char('0'));
        QCOMPARE(text.contains(lastModule), modules > 0);
        // At the maximum of 15 there is no next number to check. For 7420 with 2 modules, "EXM 03"
        // must be absent.
        if (modules < 15)
            QVERIFY(!text.contains(QStringLiteral("EXM %1").arg(modules + 1, 2, 10, QLatin1Char('0'))));
    }

    // A site code without a row in SITE.DBF prints no page at all.
    void noSiteRowNoPage()
    {
        DetectionSite site;
        // Overrides the site code with one that has no row in SITE.DBF.
        SiteCode = QStringLiteral("00000099");
        TQuickReport_Site report(nullptr);
        // No row means no page at all, and the table is still closed afterwards.
        QCOMPARE(report.Render(PrintDay).pages.size(), 0);
        QVERIFY(!Site_Bd->Table_Modif_Site.isActive());
    }
};

QTEST_MAIN(TestEtatSite)
#include "test_etat_site.moc"
