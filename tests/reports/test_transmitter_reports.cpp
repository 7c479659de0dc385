// The transmitter's four reports, rendered to PDF and read back with
// poppler's tools.
#include "reports/report_checks.h"
#include "support/detection_site.h"

#include "reports/etat_transcent.h"
#include "reports/etat_transdest.h"
#include "reports/etat_transent.h"
#include "reports/etat_transgen.h"

#include <QLocale>

using namespace reports;

namespace {

// The text of each destination's block, by its heading.
QStringList Blocks(const QString &text)
{
    // Splits at each "Destinataire " whose next characters are one digit and a line break; the
    // lookahead leaves the digit in the block, so "…Destinataire 2\nAcquit…" yields a block that
    // starts "2\n". A heading followed by other text on the same line causes no split.
    QStringList blocks = text.split(QRegularExpression(QStringLiteral("Destinataire (?=\\d\\n)")));
    // The first piece is the text before the first heading, such as the page title, so dropping it
    // makes block k belong to destination k + 1. Text with no heading leaves an empty list.
    blocks.removeFirst();
    return blocks;
}

// Destination 2 speaks; the others are digital.
void VoiceSecondDestination()
{
    // Row 1 gets a client code and an end-of-event flag, which block 0 is expected to print. The
    // test also checks that its name text "Ignoré" appears nowhere in the PDF.
    StoreRow(QStringLiteral("DEST.DBF"), 1, {{"NU_CLIENT", "1234"}, {"FIN_EV", "O"}, {"NOM", "Ignoré"}});
    // Row 2 is the voice destination. Its NU_CLIENT text is expected under the "Message accueil"
    // caption. ACQ_TEL2 is expected as the value of the "Acquit téléphone 3" line, because
    // destination 3 is the second of its other destinations.
    StoreRow(QStringLiteral("DEST.DBF"), 2,
             {{"PROTOCOLE", "PHONIQUE"},
              {"NU_CLIENT", "Par défaut"},
              {"NOM", "Maison Dupont"},
              {"TELEPHONE", "0612345678"},
              {"ACQ_TEL2", "N"}});
    // Row 4 gets a protocol other than PHONIQUE and a network text, which the fourth block must
    // show.
    StoreRow(QStringLiteral("DEST.DBF"), 4, {{"PROTOCOLE", "DIGIT CID"}, {"RESEAU", "Res. LAN/WAN"}});
}

} // namespace

// Each test builds a site fixture for a central reference and a firmware version, stores a few
// rows into its tables, and renders one report to PDF. It then checks the text read back and that
// the report left its tables closed.
class TestTransmitterReports : public QObject {
    Q_OBJECT
private slots:
    // The reports' fixed captions are French, so the default locale is set to French once for
    // every test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // One block per destination: its heading, the three others as
    // acknowledgement captions, and the lines its protocol calls for.
    void destinationBlocks()
    {
        // The fixture lives until the end of this test, and the rows stored below go into its
        // tables.
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        VoiceSecondDestination();
        TQuickReport_TransDestinataire report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("dest.pdf"));
        // Rendering must close the destination table afterwards, and not just leave it at its last
        // row.
        QVERIFY(!Site_Bd->Table_Dest.isActive());
        // The header line holds the print date that the reports are given and the report's own
        // page marker, "1" here.
        QCOMPARE(LinesWith(text, QStringLiteral("Impression du")), QStringList({"Impression du 14/12/2026 1"}));
        QVERIFY(text.contains(QStringLiteral("Paramètres transmetteur destinataires")));
        const QStringList blocks = Blocks(text);
        QCOMPARE(blocks.size(), 4);
        // For destination k + 1, the acknowledgement captions name the three other destinations in
        // ascending order.
        const QList<QStringList> acknowledgements{{"2", "3", "4"}, {"1", "3", "4"}, {"1", "2", "4"}, {"1", "2", "3"}};
        for (int k = 0; k < 4; ++k) {
            const QString &block = blocks.at(k);
            // Each block starts with its destination's digit, which the split's lookahead kept in
            // the block.
            QVERIFY2(block.startsWith(QString::number(k + 1)), qPrintable(block));
            QStringList order;
            for (const QString &other : acknowledgements.at(k))
                order << QStringLiteral("Acquit téléphone ") + other;
            QCOMPARE(MissingInOrder(block, order), QString());
            // Index 1 is destination 2, the only one set to PHONIQUE. It prints the greeting
            // message and no client code or end-of-event line.
            const bool voice = k == 1;
            QCOMPARE(block.contains(QStringLiteral("Message accueil")), voice);
            QCOMPARE(block.contains(QStringLiteral("Code Client")), !voice);
            QCOMPARE(block.contains(QStringLiteral("Transmission fin d'événement")), !voice);
            QVERIFY(block.contains(QStringLiteral("Nom")));
        }
        QCOMPARE(MissingInOrder(blocks.at(1), {"Réseau Public RTC", "Téléphone 0612345678", "Protocole PHONIQUE",
                                               "Message accueil Par défaut", "Nom Maison Dupont"}),
                 QString());
        // Destination 2's acknowledgement line for destination 3 must end with the "N" stored in
        // ACQ_TEL2.
        QCOMPARE(LinesWith(blocks.at(1), QStringLiteral("Acquit téléphone 3")).first().right(1), QStringLiteral("N"));
        QCOMPARE(MissingInOrder(blocks.at(0), {"Code Client 1234", "Transmission fin d'événement O"}), QString());
        QVERIFY(!text.contains(QStringLiteral("Ignoré")));
        QVERIFY(blocks.at(3).contains(QStringLiteral("Res. LAN/WAN")));
    }

    // The central's events: a voice destination heads its columns with the
    // words and prints them on the first six rows only, then nothing of its
    // codes; digital destinations never print words. Events 14 to 17 print
    // for the 204 firmware only.
    void centralCodes_data()
    {
        QTest::addColumn<QString>("version");
        // lateEvents says whether events 14 to 17 and their codes are expected in the report.
        QTest::addColumn<bool>("lateEvents");
        QTest::newRow("206") << "206/xxx" << false;
        QTest::newRow("204") << "204/xxx" << true;
    }
    void centralCodes()
    {
        QFETCH(QString, version);
        QFETCH(bool, lateEvents);
        DetectionSite site(QStringLiteral("7420"), version);
        VoiceSecondDestination();
        // Row 1 is event 01. MOT_11 belongs to digital destination 1, so "Caché" must not print.
        // MOT_12 and MOT_22 belong to voice destination 2 and must print together on a line of
        // their own.
        StoreRow(QStringLiteral("COD_CENT.DBF"), 1,
                 {{"COD_D1", "31"},
                  {"MOT_11", "Caché"},
                  {"COD_D2", "117"},
                  {"COD_F2", "45"},
                  {"MOT_12", "Intrusion"},
                  {"MOT_22", "Garage"}});
        // Row 7 lies past the first six rows. Destination 2's word "Tard" and its code 199 must
        // not print there, while destination 1's code 77 still does.
        StoreRow(QStringLiteral("COD_CENT.DBF"), 7, {{"COD_D1", "77"}, {"COD_D2", "199"}, {"MOT_12", "Tard"}});
        // Row 15 falls in events 14 to 17, so its code 88 is expected only with the 204 firmware.
        StoreRow(QStringLiteral("COD_CENT.DBF"), 15, {{"COD_D1", "88"}});
        TQuickReport_TransCent report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("cent.pdf"));
        QVERIFY(!Site_Bd->Table_CodCent.isActive());
        QVERIFY(!Site_Bd->Table_Dest.isActive());
        QVERIFY(!Site_Bd->Query_site.isActive());
        // This report's page marker is "2".
        QCOMPARE(LinesWith(text, QStringLiteral("Impression du")), QStringList({"Impression du 14/12/2026 2"}));
        QCOMPARE(LinesWith(text, QStringLiteral("Destinataire 1")),
                 QStringList({"Destinataire 1 Destinataire 2 Destinataire 3 Destinataire 4"}));
        QCOMPARE(LinesWith(text, QStringLiteral("Libellés")),
                 QStringList({"N° Libellés début Fin Mot 1 Mot 2 Début Fin Début Fin"}));
        QCOMPARE(LinesWith(text, QStringLiteral("AUTOPROTECTION")),
                 QStringList({"01 AUTOPROTECTION 31 117 45 NON NON"}));
        QCOMPARE(LinesWith(text, QStringLiteral("Intrusion")), QStringList({"Intrusion Garage"}));
        QVERIFY(!text.contains(QStringLiteral("Caché")));
        QVERIFY(!text.contains(QStringLiteral("Tard")));
        QCOMPARE(LinesWith(text, QStringLiteral("M/A TOTALE")), QStringList({"07 M/A TOTALE 77 NON NON"}));
        QVERIFY(!text.contains(QStringLiteral("199")));
        // Counts the lines that begin with the given event number, so a number that only occurs
        // inside another line is not counted.
        const auto rowsNumbered = [&text](const QString &number) {
            return LinesWith(text, number).filter(QRegularExpression(QLatin1Char('^') + number)).size();
        };
        // Event 13 prints on both firmwares; event 17 prints only on 204.
        QCOMPARE(rowsNumbered("13 "), 1);
        QCOMPARE(text.contains(QStringLiteral("DEF. RES. GSM")), lateEvents);
        QCOMPARE(text.contains(QStringLiteral("88")), lateEvents);
        QCOMPARE(rowsNumbered("17 "), lateEvents ? 1 : 0);
    }

    // The inputs of the fitted modules; the page marker "3." and the
    // counter.
    void inputCodes()
    {
        // Central 7440 with ES_ADR03 set to "O". The inputs expected below are those of the
        // modules this row marks as fitted.
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"), {{"ES_ADR03", "O"}});
        // Destination 3 is made a voice destination so that the words MOT_13 and MOT_23 print.
        StoreRow(QStringLiteral("DEST.DBF"), 3, {{"PROTOCOLE", "PHONIQUE"}});
        // Row 9 + 16 is expected to print as input "031", with its function, destination 3's start
        // code and both words.
        StoreRow(QStringLiteral("COD_ENT.DBF"), 9 + 16,
                 {{"FONCTION", "S2 TEMPORISEE"}, {"COD_D3", "12"}, {"MOT_13", "Porte"}, {"MOT_23", "Entrée"}});
        TQuickReport_TransEnt report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("ent.pdf"));
        QVERIFY(!Site_Bd->Table_CodEnt.isActive());
        // The page marker is "3." followed by the page counter, giving "3.1" on the first page.
        QCOMPARE(LinesWith(text, QStringLiteral("Impression du")), QStringList({"Impression du 14/12/2026 3.1"}));
        QCOMPARE(LinesWith(text, QStringLiteral("Secteur & Fonction")),
                 QStringList({"N° Secteur & Fonction début Fin Début Fin Mot 1 Mot 2 Début Fin"}));
        QCOMPARE(LinesWith(text, QStringLiteral("S2 TEMPORISEE")), QStringList({"031 S2 TEMPORISEE NON NON 12 NON"}));
        QCOMPARE(LinesWith(text, QStringLiteral("Porte")), QStringList({"Porte Entrée"}));
        // Fifteen rows are expected to print the function "S1 IMMEDIATE", and no input numbered
        // "011" may print.
        QCOMPARE(LinesWith(text, QStringLiteral("S1 IMMEDIATE")).size(), 8 + 7);
        QVERIFY(!text.contains(QStringLiteral("011 ")));
    }

    // The general settings: the cyclic test in days or hours, the sector
    // conditions of the model.
    void generalSettings_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("unitLine");
        QTest::addColumn<QString>("durationLine");
        QTest::addColumn<bool>("eightSectors");
        // Central 7420 with the unit "H" is expected to show the hour caption, the four-digit
        // duration and only four sectors.
        QTest::newRow("hours, four sectors") << "7420"
                                             << "H"
                                             << "Choix durée en Heure"
                                             << "Durée 0130" << false;
        // Central 7440 with the unit "J" is expected to show the day duration and eight sectors.
        QTest::newRow("days, eight sectors") << "7440"
                                             << "J"
                                             << "Choix durée en jour"
                                             << "Durée 03" << true;
    }
    void generalSettings()
    {
        QFETCH(QString, refCent);
        QFETCH(QString, unit);
        QFETCH(QString, unitLine);
        QFETCH(QString, durationLine);
        QFETCH(bool, eightSectors);
        DetectionSite site(refCent, QStringLiteral("206/xxx"));
        // TC_CHXJH decides which duration prints. "H" prints TC_DUR_H as "Durée 0130", and "J"
        // prints TC_DUR_J as "Durée 03". The condition texts of sectors 2 to 4 must then appear as
        // "Marche 2", "Arrêt 3" and "Non transmis 4".
        StoreRow(QStringLiteral("GENER.DBF"), 1,
                 {{"TC_CHXJH", unit},
                  {"TC_DUR_H", "0130"},
                  {"TC_DUR_J", "03"},
                  {"PREFIXE", "0"},
                  {"REAPPEL", "0478999999"},
                  {"REP_ASS2", "Marche"},
                  {"EV_ASS3", "Arrêt"},
                  {"MA_ASS4", "Non transmis"},
                  {"TG", "O"}});
        StoreRow(QStringLiteral("GENER1.DBF"), 1, {{"PRF_DIST", "O"}, {"TC_ASS", "Marche"}});
        TQuickReport_TransGener report(nullptr);
        QTemporaryDir dir;
        const QString text = RenderedText(report, dir, QStringLiteral("gen.pdf"));
        QVERIFY(!Site_Bd->Table_Gener.isActive());
        QVERIFY(!Site_Bd->Table_Gener1.isActive());
        QCOMPARE(LinesWith(text, QStringLiteral("Impression du")), QStringList({"Impression du 14/12/2026 4"}));
        // MissingInOrder returns an empty string only when every listed text is found, in this
        // order, in the rendered text.
        QCOMPARE(MissingInOrder(text, {"Paramètres transmetteur généraux",
                                       "Divers",
                                       "Préfixe Autocom",
                                       "Mode Acquit",
                                       "Retard RTC",
                                       "Touche 0",
                                       "60",
                                       "Accès distant",
                                       "Test cyclique RTC",
                                       "Télégestion",
                                       "Paramètrage",
                                       unitLine,
                                       "O",
                                       "N",
                                       durationLine,
                                       "Heure début 1200",
                                       "N° Réappel 0478999999",
                                       "Asservi M/A total Marche",
                                       "Préfixe pour appel O",
                                       "Réponse transmetteur",
                                       "Nb Sonneries 08",
                                       "Conditions par secteur",
                                       "Au 2eme Appel N",
                                       "Indifférent 1",
                                       "Marche 2",
                                       "Transmission événements",
                                       "Transmission M/A",
                                       "Conditions par secteur",
                                       "Condition par secteur",
                                       "Arrêt 3",
                                       "Non transmis 4"}),
                 QString());
        // Sectors 5 and 8 must print on the eight-sector central and be absent on the four-sector
        // one.
        for (const char *sector : {"Indifférent 5", "Indifférent 8"})
            QCOMPARE(MissingInOrder(text, {QString::fromUtf8(sector)}).isEmpty(), eightSectors);
    }
};

QTEST_MAIN(TestTransmitterReports)
#include "test_transmitter_reports.moc"
