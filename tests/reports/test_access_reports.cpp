// The codes, badges, families, automatic arming, clocks, automaton,
// parameters and printer reports, rendered to PDF and read back with
// poppler's tools.
#include "reports/report_checks.h"
#include "support/detection_site.h"

#include "reports/etat_automate.h"
#include "reports/etat_badge.h"
#include "reports/etat_code.h"
#include "reports/etat_fam.h"
#include "reports/etat_horloge.h"
#include "reports/etat_impr.h"
#include "reports/etat_mes_h.h"
#include "reports/etat_param.h"

#include <QLocale>

using namespace reports;

namespace {

// Collects the first capture group of each text line the pattern matches, in line order; lines
// that do not match add nothing, so counting the keys counts the printed table rows.
QStringList RowKeys(const QString &text, const QString &pattern)
{
    const QRegularExpression row(pattern);
    QStringList keys;
    // Each line of the extracted PDF text is tried on its own, so a row number is only found at
    // the start of a line when the pattern is anchored with ^.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            keys << m.captured(1);
    return keys;
}

} // namespace

// Each slot builds a DetectionSite for one central model, stores a few rows into that model's
// tables, renders one report and checks the text read back from the PDF; the site lives only until
// the end of the slot, or of the inner block where one is used.
class TestAccessReports : public QObject {
    Q_OBJECT
private slots:
    // The expected captions, dates and values are French strings, so the default locale must be
    // French before any report is rendered.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // The model chooses the table; a stored code prints eight asterisks
    // whatever its length, an empty one nothing.
    void codesOfTheModelMasked_data()
    {
        // The row count is both the expected number of printed rows and, at the file choice below,
        // the table the rows are stored in.
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("rows");
        QTest::newRow("7421: 100 codes") << "7421" << 100;
        QTest::newRow("7441: 100 codes") << "7441" << 100;
        QTest::newRow("7410: 20 codes") << "7410" << 20;
    }
    void codesOfTheModelMasked()
    {
        QFETCH(QString, refCent);
        QFETCH(int, rows);
        DetectionSite site(refCent, QStringLiteral("206/xxx"));
        // The 100-code models read CODE_100.DBF and the 20-code model reads CODE_20.DBF, so the
        // stored rows must land in the file the report reads for that model.
        const QString file = rows == 100 ? QStringLiteral("CODE_100.DBF") : QStringLiteral("CODE_20.DBF");
        // A one-digit code in row 2 and a six-digit one in row 3 show that the mask is eight
        // asterisks whatever the length; row 3 leaves FAMILLE and CONT unset, and they print as 1
        // and N.
        StoreRow(file, 2, {{"CODE", "4"}, {"NOM", "Dupont"}, {"FAMILLE", "3"}, {"CONT", "O"}});
        StoreRow(file, 3, {{"CODE", "123456"}, {"NOM", "Martin"}});
        TQuickReport_Code report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("codes.pdf"));
        // Rendering must leave the code table closed afterwards.
        QVERIFY(!Site_Bd->Table_code.isActive());
        // The captions are compared with an empty string, so whatever MissingInOrder reports is
        // shown in the failure message.
        QCOMPARE(MissingInOrder(text, {"Impression du 14/12/2026", "Paramètres des codes", "N°", "Code", "Nom",
                                       "Famille", "Contrainte", "Droit"}),
                 QString());
        // Every row prints, stored or not: lines starting with three digits number 100 on 7421 and
        // 7441 and 20 on 7410.
        QCOMPARE(RowKeys(text, QStringLiteral("^\\s*(\\d{3})\\b")).size(), rows);
        QCOMPARE(LinesWith(text, QStringLiteral("Dupont")), QStringList({"002 ******** Dupont 3 O U"}));
        QCOMPARE(LinesWith(text, QStringLiteral("Martin")), QStringList({"003 ******** Martin 1 N U"}));
        // Row 1 was never stored, so its empty code prints no mask at all, only the number and the
        // defaults 1 N U.
        QCOMPARE(LinesWith(text, QStringLiteral("001")), QStringList({"001 1 N U"}));
        // The stored six-digit code must not appear anywhere in the text.
        QVERIFY(!text.contains(QStringLiteral("123456")));
    }

    // Badges: the model's table, the number and expiry printed as stored.
    void badgesOfTheModel()
    {
        DetectionSite site(QStringLiteral("7421"), QStringLiteral("206/xxx"));
        // Row 100 is the last row of the 100-row badge table; the 16-character number and the
        // expiry date must come out exactly as stored.
        StoreRow(QStringLiteral("BADG_100.DBF"), 100,
                 {{"BADGE", "0012AB34CD56EF78"}, {"NOM", "Gardien"}, {"FAMILLE", "9"}, {"EXPIRE", "30/06/2027"}});
        TQuickReport_Badge report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("badges.pdf"));
        QCOMPARE(MissingInOrder(text, {"Paramètres des badges", "N°", "N° badge", "Nom", "Famille", "Expire le :"}),
                 QString());
        QCOMPARE(LinesWith(text, QStringLiteral("Gardien")),
                 QStringList({"100 0012AB34CD56EF78 Gardien 9 30/06/2027"}));
        // All 100 badge rows print, although only one was stored.
        QCOMPARE(RowKeys(text, QStringLiteral("^\\s*(\\d{3})\\b")).size(), 100);
    }

    // The families of the model with their sector columns, the clock
    // validation in words, and the schedule under each family.
    void familiesOfTheModel_data()
    {
        // The families column is how many "Famille n" lines the model prints; eightSectors adds
        // the S5 to S8 columns.
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("families");
        QTest::addColumn<bool>("eightSectors");
        QTest::newRow("7421: nine families, four sectors") << "7421" << 9 << false;
        QTest::newRow("7440: nine families, eight sectors") << "7440" << 9 << true;
        QTest::newRow("7420: five families") << "7420" << 5 << false;
    }
    void familiesOfTheModel()
    {
        QFETCH(QString, refCent);
        QFETCH(int, families);
        QFETCH(bool, eightSectors);
        DetectionSite site(refCent, QStringLiteral("307/xxx"));
        // Family 1 fills schedule steps 1 and 11 and sector flag S8, which only shows on the
        // eight-sector model.
        StoreRow(QStringLiteral("FAMILLE.DBF"), 1,
                 {{"NOM", "Personnel"},
                  {"VAL_HORL", "Q"},
                  {"J1", "Lundi"},
                  {"E1", "ON"},
                  {"H1", "07h30"},
                  {"J11", "Mardi"},
                  {"E11", "OFF"},
                  {"H11", "18h45"},
                  {"S8", "O"}});
        // VAL_HORL values Q, N and P print as BADGE-CODE, NON and CODE; X, stored in row 4, has no
        // wording and prints as X.
        StoreRow(QStringLiteral("FAMILLE.DBF"), 2, {{"NOM", "Ménage"}, {"VAL_HORL", "N"}});
        StoreRow(QStringLiteral("FAMILLE.DBF"), 3, {{"NOM", "Direction"}, {"VAL_HORL", "P"}});
        StoreRow(QStringLiteral("FAMILLE.DBF"), 4, {{"NOM", "Livreurs"}, {"VAL_HORL", "X"}});
        TQuickReport_Famille report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("familles.pdf"));
        QVERIFY(!Site_Bd->Table_famille.isActive());
        // Exactly one line per family up to the model's count and none beyond, e.g. 7420 prints
        // Famille 1 to 5 and no Famille 6.
        for (int n = 1; n <= 9; ++n)
            QCOMPARE(LinesWith(text, QStringLiteral("Famille %1").arg(n)).size(), n <= families ? 1 : 0);
        QCOMPARE(MissingInOrder(text, {"Paramètres des Familles",
                                       "Secteurs associés",
                                       "Famille",
                                       "Nom",
                                       "Droit",
                                       "Restrict. MES",
                                       "Choix Sect.",
                                       "S1",
                                       "S4",
                                       "Valide horl.",
                                       "Famille 1",
                                       "Personnel",
                                       "BADGE-CODE",
                                       "Pas",
                                       "Jour",
                                       "Validation",
                                       "Heure",
                                       "Pas",
                                       "Jour",
                                       "Validation",
                                       "Heure",
                                       "01 Lundi ON 07h30 11 Mardi OFF 18h45"}),
                 QString());
        // The eight-sector model shows the stored S8 "O" as the last flag; the four-sector models
        // stop at S4.
        const QString sectors = eightSectors ? QStringLiteral("O N N N N N N O") : QStringLiteral("O N N N");
        QCOMPARE(LinesWith(text, QStringLiteral("Personnel")),
                 QStringList({"Famille 1 Personnel Armement M/A N " + sectors + " BADGE-CODE"}));
        QVERIFY(LinesWith(text, QStringLiteral("Ménage")).first().endsWith(QStringLiteral(" NON")));
        QVERIFY(LinesWith(text, QStringLiteral("Direction")).first().endsWith(QStringLiteral(" CODE")));
        // An unknown code prints as stored, not as the family before.
        QVERIFY(LinesWith(text, QStringLiteral("Livreurs")).first().endsWith(QStringLiteral(" X")));
        // The S8 caption appears only on the eight-sector model.
        QCOMPARE(text.contains(QStringLiteral("S8")), eightSectors);
        // Each family keeps its schedule on its own page.
        const QStringList pages = RenderedPages(report, dir, QStringLiteral("familles.pdf"));
        for (const QString &page : pages) {
            // Only lines beginning with "Famille" and a digit count as family headings, which
            // drops the bare "Famille" column caption.
            const QStringList names =
                LinesWith(page, QStringLiteral("Famille ")).filter(QRegularExpression("^Famille \\d"));
            QCOMPARE(LinesWith(page, QStringLiteral("Validation")).size(), names.size());
        }
    }

    // Automatic arming: every sector row for the large models, the TYPE 0
    // rows for the others, the middle model included.
    void automaticArmingRows_data()
    {
        // The rows column is the number of "MES automatique Sn" sector lines printed: 4 on 7421
        // and 8 on 7441.
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("rows");
        QTest::newRow("7421") << "7421" << 4;
        QTest::newRow("7441") << "7441" << 8;
    }
    void automaticArmingRows()
    {
        QFETCH(QString, refCent);
        QFETCH(int, rows);
        DetectionSite site(refCent, QStringLiteral("206/xxx"));
        // Row 2 stores step 20 so that the schedule check can find it after the S2 heading.
        StoreRow(QStringLiteral("MESAUTO.DBF"), 2,
                 {{"VAL_HOR", "O"}, {"MES_FORC", "O"}, {"J20", "Dimanche"}, {"E20", "MES"}, {"H20", "22h00"}});
        TQuickReport_MES_auto report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("mesauto.pdf"));
        QVERIFY(!Site_Bd->Table_mesauto.isActive());
        // One line for each sector up to the model's count and none beyond it.
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(LinesWith(text, QStringLiteral("MES automatique S%1").arg(n)).size(), n <= rows ? 1 : 0);
        // "O O 5 10" is the stored valid and forced flags followed by 5 and 10 for the advance
        // notice and the delay, which were not stored.
        QCOMPARE(MissingInOrder(text, {"Paramètres mise en service automatique", "MES automatique S2", "Valide",
                                       "M.E.S forcé", "Préavis", "Différe", "O O 5 10", "Pas", "Jour", "Action",
                                       "Heure", "10", "20 Dimanche MES 22h00"}),
                 QString());
    }

    // Clocks: both rows with their schedule; the automaton: one line per
    // step with its captions.
    void clocksAndAutomaton()
    {
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"));
        StoreRow(QStringLiteral("HORLOGE.DBF"), 2,
                 {{"VAL_HOR", "O"}, {"J5", "Vendredi"}, {"E5", "OFF"}, {"H5", "17h00"}});
        StoreRow(QStringLiteral("AUTOMATE.DBF"), 3,
                 {{"EVENEMENT", "Code utilisat."},
                  {"NUM_EV", "012"},
                  {"CONDITION", "Asservi"},
                  {"ACTION", "Exclus. entrée"},
                  {"NUM_ACT", "128"},
                  {"MODE", "OFF"},
                  {"TEMPO", "240"}});
        // Both reports write into one temporary directory; the inner block destroys the clock
        // report before the automaton report is created.
        QTemporaryDir dir;
        {
            TQuickReport_Horloge report(nullptr);
            const QString text = RenderedText(report, dir, QStringLiteral("horloges.pdf"));
            // Clock 1 was not stored and shows Valide N; clock 2 shows its stored O and step 05.
            QCOMPARE(MissingInOrder(text, {"Impression du", "Paramètres horloges", "Horloge 1", "Valide", "N",
                                           "Horloge 2", "Valide", "O", "05 Vendredi OFF 17h00"}),
                     QString());
            QVERIFY(!Site_Bd->Table_horloge.isActive());
        }
        TQuickReport_Automate report(nullptr);
        const QString text = RenderedText(report, dir, QStringLiteral("automate.pdf"));
        QCOMPARE(MissingInOrder(text, {"Impression de", "Paramètres automate", "Pas", "Evénement", "Numéro",
                                       "Condition", "Action", "Numéro", "Mode", "Tempo."}),
                 QString());
        // Step 3 prints its seven stored fields in column order after "Pas 03".
        QCOMPARE(LinesWith(text, QStringLiteral("Pas 03")),
                 QStringList({"Pas 03 Code utilisat. 012 Asservi Exclus. entrée 128 OFF 240"}));
        // The filter keeps only step lines ("Pas" and two digits), which drops the "Pas" caption:
        // 32 steps print.
        QCOMPARE(
            LinesWith(text, QStringLiteral("Pas ")).filter(QRegularExpression(QStringLiteral("^Pas \\d\\d "))).size(),
            32);
    }

    // The one-row settings: each value beside its caption; the printer's
    // format digit reads as a number of columns.
    void settingsSheets_data()
    {
        // The stored format digit and the single line it must produce, e.g. "8" gives "Format 80
        // colonnes".
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("columns");
        QTest::newRow("80 columns") << "8"
                                    << "Format 80 colonnes";
        QTest::newRow("40 columns") << "4"
                                    << "Format 40 colonnes";
    }
    void settingsSheets()
    {
        QFETCH(QString, format);
        QFETCH(QString, columns);
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        StoreRow(QStringLiteral("PARAMETR.DBF"), 1, {{"BANNIERE", "RESIDENCE PINS"}, {"TP_EDF", "900"}});
        // Buzzer is not stored and is expected to print N; FORMAT comes from the data row.
        StoreRow(QStringLiteral("IMPRIME.DBF"), 1, {{"VALIDE", "O"}, {"INTERLIG", "3"}, {"FORMAT", format}});
        QTemporaryDir dir;
        {
            TQuickReport_Parametre report(nullptr);
            const QString text = RenderedText(report, dir, QStringLiteral("param.pdf"));
            QCOMPARE(LinesWith(text, QStringLiteral("Bannière clavier")),
                     QStringList({"Bannière clavier RESIDENCE PINS"}));
            QCOMPARE(LinesWith(text, QStringLiteral("Retard EDF")), QStringList({"Retard EDF 900"}));
            QVERIFY(text.contains(QStringLiteral("Paramètres")));
        }
        TQuickReport_Imprimante report(nullptr);
        const QString text = RenderedText(report, dir, QStringLiteral("impr.pdf"));
        QCOMPARE(MissingInOrder(text, {"Paramètres imprimante", "Valide O", "Buzzer N", "Interligne 3"}), QString());
        // The only line containing "Format" is the columns line.
        QCOMPARE(LinesWith(text, QStringLiteral("Format")), QStringList({columns}));
        QVERIFY(!Site_Bd->Table_imprime.isActive());
    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestAccessReports)
#include "test_access_reports.moc"
