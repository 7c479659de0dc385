// The inputs, outputs, video zones, sectors, keypads and proximity readers
// reports, rendered to PDF and read back with poppler's tools.
#include "reports/report_checks.h"
#include "support/detection_site.h"

#include "reports/etat_clav.h"
#include "reports/etat_ent.h"
#include "reports/etat_prox.h"
#include "reports/etat_sect.h"
#include "reports/etat_sort.h"
#include "reports/etat_video.h"

#include <QLocale>

using namespace reports;

namespace {

// Counts words that equal the text exactly, so "S5" inside a longer word or line does not count.
int CountWord(const QList<PdfWord> &words, const QString &text)
{
    return int(std::count_if(words.cbegin(), words.cend(), [&text](const PdfWord &w) { return w.text == text; }));
}

// Collects the first capture group of each line the regular expression matches, in line order.
QStringList Keys(const QString &text, const QRegularExpression &rowStart)
{
    QStringList keys;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = rowStart.match(line);
        if (m.hasMatch())
            keys << m.captured(1);
    }
    return keys;
}

// The input keys printed at the start of the rows, in order.
QStringList InputRows(const QString &text)
{
    // Compiled once: three digits then whitespace at the start of a line is an input row key.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d{3})\\s"));
    return Keys(text, row);
}

// Builds the keys of eight inputs per module: the module number in two digits, then the input from
// 1 to 8; e.g. {0, 1, 12} gives 001 to 008, 011 to 018 and 121 to 128.
QStringList ExpectedInputs(const QList<int> &modules)
{
    QStringList keys;
    for (int module : modules)
        for (int n = 1; n <= 8; ++n)
            keys << QStringLiteral("%1%2").arg(module, 2, 10, QLatin1Char('0')).arg(n);
    return keys;
}

} // namespace

class TestDetectionReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // The central's inputs and those of the modules fitted, in table order,
    // each column under its caption; sectors 5 to 8 for the large models
    // only; the data closed afterwards.
    void inputsOfTheFittedModules_data()
    {
        // The sectors column is how many S flag columns the model prints.
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("sectors");
        QTest::newRow("7440: eight sectors") << "7440" << 8;
        QTest::newRow("7421: four, with seven modules") << "7421" << 4;
    }
    void inputsOfTheFittedModules()
    {
        QFETCH(QString, refCent);
        QFETCH(int, sectors);
        // Modules 1 and 12 are flagged with "O", but module 2 is flagged with a lowercase "o", and
        // the expected keys show that it does not count as fitted.
        DetectionSite site(refCent, QStringLiteral("206/xxx"),
                           {{"ES_ADR01", "O"}, {"ES_ADR12", "O"}, {"ES_ADR02", "o"}, {"RL_ADR05", "8"}});
        // Row 10 is module 1's second input (rows 1 to 8 are the central's, 9 to 16 module 1's),
        // so it prints under key 012.
        StoreRow(
            QStringLiteral("ENTREE.DBF"), 10,
            {{"FONCTION", "02 TEMPORISEE"}, {"DESCRIPTIF", "Porte garage"}, {"S2", "O"}, {"S6", "O"}, {"ZS", "3"}});
        TQuickReport_Entree report(nullptr);
        // Rendering to pages must close the input table and the site query before the PDF is
        // written.
        const ReportPages pages = report.Render(PrintDay);
        QVERIFY(!Site_Bd->Table_entree.isActive());
        QVERIFY(!Site_Bd->Query_site.isActive());
        QCOMPARE(Overruns(pages), QString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("entrees.pdf"));
        QVERIFY(WritePdf(pages, pdf));

        const QString text = AllText(pdf);
        // Only the central and modules 1 and 12 print, in table order; module 2 is missing.
        QCOMPARE(InputRows(text), ExpectedInputs({0, 1, 12}));
        // The first page's header is checked on its own, including its page number 1.
        const QString first = PdfPageTexts(pdf).first();
        QCOMPARE(MissingInOrder(first, {"Impression de 14/12/2026", "1", "Paramètres des entrées",
                                        "Secteurs secondaires", "Ent.", "Fonction", "Libellé", "Caril.", "Excl.",
                                        "Part.", "Sect.P.", "Etat", "Ret.", "S1", "S2", "S3", "S4"}),
                 QString());
        // The stored S2 and S6 flags: the four-sector model drops S6 along with S5 to S8.
        const QString sectorFlags = sectors == 8 ? QStringLiteral("N O N N N O N N") : QStringLiteral("N O N N");
        QCOMPARE(LinesWith(text, QStringLiteral("Porte garage")),
                 QStringList({"012 02 TEMPORISEE Porte garage N O O 1 EF 600 " + sectorFlags + " 3"}));
        const QList<PdfWord> words = PdfWords(pdf);
        // As whole words, the S5 and S8 captions appear once on the eight-sector model and never
        // on the four-sector one.
        QCOMPARE(CountWord(words, QStringLiteral("S5")), sectors == 8 ? 1 : 0);
        QCOMPARE(CountWord(words, QStringLiteral("S8")), sectors == 8 ? 1 : 0);
    }

    // A long list runs over several pages, each headed by the title, the
    // captions and its number.
    void manyInputsRunOverPages()
    {
        // Every module fitted gives a list long enough to need more than one page.
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"), DetectionSite::AllModules());
        TQuickReport_Entree report(nullptr);
        QTemporaryDir dir;
        const QString pdf = RenderPdf(report, dir, QStringLiteral("entrees.pdf"));
        const QStringList pages = PdfPageTexts(pdf);
        QVERIFY(pages.size() > 1);
        // Each page repeats the title and captions with its own number, p + 1.
        for (qsizetype p = 0; p < pages.size(); ++p) {
            QCOMPARE(MissingInOrder(pages.at(p), {"Impression de", QString::number(p + 1), "Paramètres des entrées",
                                                  "Ent.", "Fonction", "ZS"}),
                     QString());
        }
        // Across all pages, 16 groups of eight inputs print: 128 rows.
        QCOMPARE(InputRows(pages.join(QLatin1Char('\n'))).size(), 16 * 8);
        // The report is rendered again only for the overrun check, which must report nothing.
        QCOMPARE(Overruns(report.Render(PrintDay)), QString());
    }

    // The central's outputs, each module's and each relay card's flagged
    // "8", even on a module not flagged as fitted.
    void outputsOfTheFittedModulesAndCards()
    {
        // Module 1 is fitted but its relay card is flagged "4"; module 2 is not fitted but its
        // card is flagged "8".
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"),
                           {{"ES_ADR01", "O"}, {"RL_ADR02", "8"}, {"RL_ADR01", "4"}});
        StoreRow(QStringLiteral("SORTIE.DBF"), 1, {{"FONCTION", "05 SIRENE"}, {"MODE", "Impulsion"}, {"C2", "M"}});
        TQuickReport_Sortie report(nullptr);
        QTemporaryDir dir;
        const QString pdf = RenderPdf(report, dir, QStringLiteral("sorties.pdf"));
        QVERIFY(!Site_Bd->Table_sortie.isActive());
        const QString text = AllText(pdf);
        static const QRegularExpression row(QStringLiteral("^\\s*(\\d{3})\\s"));
        const QStringList keys = Keys(text, row);
        // On failure the whole key list is printed.
        QVERIFY2(!keys.isEmpty() && keys.first() == QLatin1String("001"), qPrintable(keys.join(' ')));
        QVERIFY(keys.contains(QStringLiteral("011")));
        QVERIFY(!keys.contains(QStringLiteral("015"))); // module 1's relay card is not fitted
        QVERIFY(keys.contains(QStringLiteral("025")));
        QVERIFY(!keys.contains(QStringLiteral("021"))); // module 2 itself is not fitted
        QCOMPARE(MissingInOrder(text, {"Paramètres des sorties", "Secteurs associés", "Conditions/Secteur", "Sort.",
                                       "Fonction", "Mode", "Temp.", "Etat", "S1", "S4", "C1", "C4"}),
                 QString());
        // The 7420 prints no sector columns beyond S4 and no condition columns beyond C4.
        QVERIFY(!text.contains(QStringLiteral("S5")));
        QVERIFY(!text.contains(QStringLiteral("C8")));
        // Row 1 is the central's first output; the stored fields come first, followed by the
        // expected defaults.
        QVERIFY(LinesWith(text, QStringLiteral("05 SIRENE"))
                    .first()
                    .startsWith(QStringLiteral("001 05 SIRENE Impulsion 1 POS O O O O ")));
        // Of the four conditions only C2 was stored, as M; the others print I.
        QVERIFY(LinesWith(text, QStringLiteral("05 SIRENE")).first().endsWith(QStringLiteral("I M I I")));
        QCOMPARE(Overruns(report.Render(PrintDay)), QString());
    }

    // A control character a central holds in a one-character column is
    // printed by its code, as the read's end box names it.
    void controlCharactersByTheirCode()
    {
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        // ETAT holds the control character 0x05 in the one-character column.
        StoreRow(QStringLiteral("ENTREE.DBF"), 1, {{"DESCRIPTIF", "Porte cave"}, {"ETAT", "\x05"}});
        TQuickReport_Entree report(nullptr);
        QTemporaryDir dir;
        const QString text = AllText(RenderPdf(report, dir, QStringLiteral("entrees.pdf")));
        const QStringList line = LinesWith(text, QStringLiteral("Porte cave"));
        // On failure the first 2000 characters of the text are shown.
        QVERIFY2(!line.isEmpty() && line.first().contains(QStringLiteral("<0x05>")), qPrintable(text.left(2000)));
    }

    // The video zones: the inputs of the fitted modules with their main
    // sector, listening zone and video zone; no column hidden.
    void videoZones()
    {
        // Only module 2 is fitted on the 7411.
        DetectionSite site(QStringLiteral("7411"), QStringLiteral("307/xxx"), {{"ES_ADR02", "O"}});
        // Row 18 lies past the central's eight rows and module 1's eight, which are counted
        // although that module is not fitted; it is module 2's second input, key 022.
        StoreRow(QStringLiteral("ENTREE.DBF"), 8 + 8 + 2,
                 {{"DESCRIPTIF", "Caméra hall"}, {"SP", "2"}, {"ZS", "4"}, {"ZV", "32"}});
        TQuickReport_Video report(nullptr);
        QTemporaryDir dir;
        const QString pdf = RenderPdf(report, dir, QStringLiteral("video.pdf"));
        const QString text = AllText(pdf);
        QCOMPARE(InputRows(text), ExpectedInputs({0, 2}));
        QCOMPARE(MissingInOrder(text, {"Impression de", "Paramètres des Zones vidéos", "Ent.", "Fonction", "Libellé",
                                       "Secteur", "Zone écoute", "Zone vidéo"}),
                 QString());
        // The stored main sector, listening zone and video zone follow the label in that order.
        QCOMPARE(LinesWith(text, QStringLiteral("Caméra hall")), QStringList({"022 01 IMMEDIATE Caméra hall 2 4 32"}));
        QCOMPARE(Overruns(report.Render(PrintDay)), QString());
    }

    // The small models print the four sector rows of TYPE 0, the large ones
    // all eight with their eight condition columns.
    void sectorsOfTheModel_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("sectors");
        // The sectors column is how many "SECTEUR n" lines the model prints.
        QTest::newRow("7411") << "7411" << 4;
        QTest::newRow("7421") << "7421" << 4;
        QTest::newRow("7441") << "7441" << 8;
    }
    void sectorsOfTheModel()
    {
        QFETCH(QString, refCent);
        QFETCH(int, sectors);
        DetectionSite site(refCent, QStringLiteral("307/xxx"));
        // Row 2 stores conditions C1 and C3 only.
        StoreRow(QStringLiteral("SECTEUR.DBF"), 2,
                 {{"NOM", "Garage"}, {"VAL_SECT", "O"}, {"TEMPO_ENT", "45"}, {"C1", "Marche"}, {"C3", "Arrêt"}});
        TQuickReport_Secteur report(nullptr);
        const ReportPages pages = report.Render(PrintDay);
        QCOMPARE(Overruns(pages), QString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("secteurs.pdf"));
        QVERIFY(WritePdf(pages, pdf));
        const QString text = AllText(pdf);
        QCOMPARE(MissingInOrder(text, {"Paramètres des secteurs", "Tempo.", "Conditions M.E.S. par secteur", "Secteur",
                                       "Nom", "Val.", "Ent.", "Sort.", "S1", "S4"}),
                 QString());
        // One line per sector up to the model's count and none beyond it.
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(LinesWith(text, QStringLiteral("SECTEUR %1").arg(n)).size(), n <= sectors ? 1 : 0);
        // Conditions that were not stored print as Indifférent, four or eight of them depending on
        // the model.
        const QString conditions = sectors == 8 ? QStringLiteral("Marche Indifférent Arrêt Indifférent Indifférent "
                                                                 "Indifférent Indifférent Indifférent")
                                                : QStringLiteral("Marche Indifférent Arrêt Indifférent");
        // The stored tempo 45 is expected to be followed by 30 in the output column.
        QCOMPARE(LinesWith(text, QStringLiteral("Garage")), QStringList({"SECTEUR 2 Garage O 45 30 " + conditions}));
        QCOMPARE(text.contains(QStringLiteral("S8")), sectors == 8);
    }

    // The keypads fitted, in table order; none fitted prints nothing.
    void keypadsFitted()
    {
        {
            // Keypads 0, 2 and 7 are fitted.
            DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"),
                               {{"CL_ADR00", "O"}, {"CL_ADR02", "O"}, {"CL_ADR07", "O"}});
            // Row 3 holds keypad 2 (keypad numbers start at 0), and its stored S7 shows as the
            // seventh sector flag.
            StoreRow(QStringLiteral("CLAVIER.DBF"), 3, {{"BUZZER", "NON"}, {"S7", "O"}});
            TQuickReport_Clavier report(nullptr);
            QTemporaryDir dir;
            const QString pdf = RenderPdf(report, dir, QStringLiteral("claviers.pdf"));
            const QString text = AllText(pdf);
            QCOMPARE(MissingInOrder(text, {"Paramètres des claviers", "Secteurs associés", "Clavier", "Buzzer",
                                           "Eclairage", "Aff.Sect", "S1", "S8", "Clavier 0", "Clavier 2", "Clavier 7"}),
                     QString());
            QCOMPARE(LinesWith(text, QStringLiteral("Clavier 2")),
                     QStringList({"Clavier 2 NON OUI OUI O N N N N N O N"}));
            // Keypad 1 is not fitted and must not print.
            QVERIFY(!text.contains(QStringLiteral("Clavier 1")));
            QCOMPARE(Overruns(report.Render(PrintDay)), QString());
        }
        // Second case, after the first site is gone: a model with no keypad flagged.
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        TQuickReport_Clavier report(nullptr);
        // With no keypad fitted, the report renders no page at all and still closes its table and
        // query.
        QCOMPARE(report.Render(PrintDay).pages.size(), 0);
        QVERIFY(!Site_Bd->Table_clavier.isActive());
        QVERIFY(!Site_Bd->Query_site.isActive());
    }

    // One block per reader fitted, its captions inside; no reader prints
    // the header alone.
    void readersFitted()
    {
        {
            // Reader 1 is fitted; PROX row 2 holds its data, since reader numbers start at 0.
            DetectionSite site(QStringLiteral("7421"), QStringLiteral("206/xxx"), {{"LP_ADR01", "O"}});
            StoreRow(
                QStringLiteral("PROX.DBF"), 2,
                {{"CP_RET", "240"}, {"LIBRE", "Horloge 2"}, {"SECOURS", "Accés bloqué"}, {"BADGE", "00A1B2C3D4E5"}});
            TQuickReport_Prox report(nullptr);
            const ReportPages pages = report.Render(PrintDay);
            QCOMPARE(Overruns(pages), QString());
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("prox.pdf"));
            QVERIFY(WritePdf(pages, pdf));
            const QString text = AllText(pdf);
            // The reader's block puts the captions and stored values in reading order, including
            // defaults such as 30, 5 and 8.
            QCOMPARE(MissingInOrder(text, {"Paramètres des lecteurs de proximité.", "Lecteur proximité 1",
                                           "Contact de porte Accés libre horloge Secteurs associés",
                                           "Autorisation passage 240 Horloge 2 S1 O", "S2 N",
                                           "Alarme porte ouverte 30 Centrale déconnectée mode secours", "S3 N",
                                           "Accés bloqué", "Porte forçée NON S4 N", "Badge mémorisé",
                                           "Buzzer porte ouverte NON", "00A1B2C3D4E5", "Tempo. relais ouverture 5",
                                           "Longueur N°badge 8", "Fonction SAS NON"}),
                     QString());
            // Reader 0 is not fitted and gets no block; the 7421 shows no S5 either.
            QVERIFY(!text.contains(QStringLiteral("Lecteur proximité 0")));
            QVERIFY(!text.contains(QStringLiteral("S5")));
        }
        // Second case: the 7440 with no reader flagged.
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        TQuickReport_Prox report(nullptr);
        QTemporaryDir dir;
        const QString pdf = RenderPdf(report, dir, QStringLiteral("prox.pdf"));
        const QString text = AllText(pdf);
        // With no reader, the PDF has exactly one page, holding the title but no reader block.
        QCOMPARE(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY(text.contains(QStringLiteral("Paramètres des lecteurs de proximité.")));
        QVERIFY(!text.contains(QStringLiteral("Lecteur proximité")));
        QVERIFY(!text.contains(QStringLiteral("Contact de porte")));
    }
};

// QTEST_MAIN runs every private slot; the .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestDetectionReports)
#include "test_detection_reports.moc"
