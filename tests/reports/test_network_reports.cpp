// The network, GSM interface and remote-monitoring reports, rendered to PDF
// and read back with poppler's tools.
#include "reports/report_checks.h"
#include "support/detection_site.h"

#include "reports/etat_belcastrone.h"
#include "reports/etat_gsm.h"
#include "reports/etat_reseaux.h"

#include <QLocale>

using namespace reports;

class TestNetworkReports : public QObject {
    Q_OBJECT
private slots:
    // The default locale is set once, before any slot builds a report, so every report renders
    // under the same French locale as the captions it is compared against.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // Two pages: the module, its security and the IP destinations, then
    // the messaging with its routing table, the link test and the
    // monitoring; every secret masked.
    void networkSettings()
    {
        // Each slot follows the same order: first the site, then the rows it stores, and the
        // report last, just before rendering.
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"));
        // This row holds five secrets: ENCRYPT, CLE_WIFI, PASS_MAIL, PASS_SMS and PASS_DDNS. Only
        // three have a masked line on the page, but the final check requires that none of the five
        // appears anywhere. MODE_WIFI "J" is expected to read as access point with WPA TKIP+AES.
        StoreRow(QStringLiteral("RESEAU.DBF"), 1,
                 {{"DHCP", "O"},
                  {"ADRESSE_IP", "192.168.1.50"},
                  {"MASQUE_IP", "255.255.255.0"},
                  {"PORT_IP", "8000"},
                  {"APN_GPRS", "internet.apn"},
                  {"ENCRYPT", "phrase secrète"},
                  {"CLE_WIFI", "wpa-key-123"},
                  {"RES_WIFI", "Maison"},
                  {"MODE_WIFI", "J"},
                  {"SERV_MAIL", "smtp.example.fr"},
                  {"PASS_MAIL", "mail-pw"},
                  {"DEST1_MAIL", "a@example.fr"},
                  {"DEST2_SMS", "0611223344"},
                  {"UTIL_SMS", "Centrale"},
                  {"OBJET_MAIL", "Alarme"},
                  {"PASS_SMS", "sms-pw"},
                  {"PASS_DDNS", "ddns-pw"}});
        // In row 1, an empty MODE_TLS prints as Digital FTP, and the missing PORT_TLS leaves its
        // caption bare. The link-test fields and the plain monitoring address are also read from
        // this row.
        StoreRow(QStringLiteral("DEST_IP.DBF"), 1,
                 {{"ADR_IP_TLS", "10.0.0.1"},
                  {"MODE_TLS", ""},
                  {"PASS_TLS", "ftp-pw-1"},
                  {"UTIL_TLS", "ftpuser"},
                  {"ADR_T_TLS", "10.0.0.9"},
                  {"PORT_T_TLS", "9000"},
                  {"CODE_T_TLS", "4242"},
                  {"CMDE_T_TLS", "O"},
                  {"MONITORING", "192.168.1.99"}});
        // In row 2, mode "S" prints as XSIA-CID. Its packed MONITORING text supplies the
        // monitoring mode, port and site code, while the monitoring address comes from row 1.
        StoreRow(QStringLiteral("DEST_IP.DBF"), 2,
                 {{"ADR_IP_TLS", "10.0.0.2"},
                  {"PORT_TLS", "7001"},
                  {"MODE_TLS", "S"},
                  {"UTIL_TLS", "second"},
                  {"PASS_TLS", "ftp-pw-2"},
                  {"MONITORING", "S&5000&0042"}});
        // Row 3 marks destination 1, which gives the line "03 INCENDIE OUI NON".
        StoreRow(QStringLiteral("CANAL_IP.DBF"), 3, {{"DEST_1", "OUI"}});
        // Row 12 marks destination 2, which gives the line "12 DEF. RES. GSM NON OUI".
        StoreRow(QStringLiteral("CANAL_IP.DBF"), 12, {{"DEST_2", "OUI"}});
        // Row 13 is marked for both destinations. The routing table still must not show it, as the
        // check after the second page's lines requires.
        StoreRow(QStringLiteral("CANAL_IP.DBF"), 13, {{"DEST_1", "OUI"}, {"DEST_2", "OUI"}});
        TQuickReport_Reseau report(nullptr);
        QTemporaryDir dir;
        // RenderedPages writes the PDF into the temporary directory and returns one text per page.
        const QStringList pages = RenderedPages(report, dir, QStringLiteral("reseau.pdf"));
        // Once rendering ends, each of the three tables the report read must be closed again.
        for (dbase::Dataset *table : {static_cast<dbase::Dataset *>(&Site_Bd->Table_reseau),
                                      static_cast<dbase::Dataset *>(&Site_Bd->Table_dest_ip),
                                      static_cast<dbase::Dataset *>(&Site_Bd->Table_canal_ip)})
            QVERIFY(!table->isActive());
        QCOMPARE(pages.size(), 2);
        const QString &first = pages.at(0);
        // LinesWith returns every line holding the caption. Exactly one line must match, and it
        // carries the print day and this page's number.
        QCOMPARE(LinesWith(first, QStringLiteral("Impression de")), QStringList({"Impression de 14/12/2026 1"}));
        // MissingInOrder yields an empty string only when every line is found in this order. Unset
        // fields print their caption alone, and unset flags print N.
        QCOMPARE(MissingInOrder(first, {"Paramètres réseaux LAN/WAN GPRS",
                                        "Général réseaux :",
                                        "Utlisation DHCP : O",
                                        "Adresse IP : 192.168.1.50",
                                        "Masque de sous réseau : 255.255.255.0",
                                        "Passerelle par défaut :",
                                        "Adresse DNS avec DHCP : O",
                                        "Serveur DNS préféré :",
                                        "Port de connexion LAN/WAN : 8000",
                                        "Port de connexion GPRS :",
                                        "GPRS point d'accés APN : internet.apn",
                                        "Sécurité & Wi-Fi :",
                                        "Signalisation fonctionnement TCP/IP : N",
                                        "Paramétrage en maintenance : N",
                                        "Adresse IP autorisée :",
                                        "Encryptage des paramétres centrale : ********",
                                        "Mode de connexion Wi-Fi : Point d'accés (WPA TKIP+AES)",
                                        "Nom du réseau sans fil : Maison",
                                        "Clé de sécurité WPA : ********",
                                        "Transmission IP vers destinataire 1 :",
                                        "Adresse IP : 10.0.0.1",
                                        "Port de connexion :",
                                        "Mode de transmission : Digital FTP",
                                        "Utilisateur protocole FTP : ftpuser",
                                        "Mot de passe protocole FTP : ********",
                                        "Transmission IP vers destinataire 2 :",
                                        "Adresse IP : 10.0.0.2",
                                        "Port de connexion : 7001",
                                        "Mode de transmission : Digital XSIA-CID",
                                        "Utilisateur protocole FTP : second",
                                        "Mot de passe protocole FTP : ********"}),
                 QString());
        const QString second = pages.at(1);
        QCOMPARE(LinesWith(second, QStringLiteral("Impression de")), QStringList({"Impression de 14/12/2026 2"}));
        // The routing table lists each channel with a NON default unless its CANAL_IP row says
        // OUI.
        QCOMPARE(MissingInOrder(second, {"Messagerie :",
                                         "Service Email : smtp.example.fr",
                                         "Utilisateur Email :",
                                         "Mot de passe Email : ********",
                                         "Destinataire 1 Email : a@example.fr",
                                         "Destinataire 1 SMS :",
                                         "Destinataire 2 Email :",
                                         "Destinataire 2 SMS : 0611223344",
                                         "Expéditeur : Centrale",
                                         "Objet message : Alarme",
                                         "Numéro Descriptif Destinataire 1 Destinataire 2",
                                         "01 INTRUSION NON NON",
                                         "02 ASSISTANCE NON NON",
                                         "03 INCENDIE OUI NON",
                                         "04 TECHNIQUE NON NON",
                                         "11 DEF. RES. RTC NON NON",
                                         "12 DEF. RES. GSM NON OUI",
                                         "Test liaison :",
                                         "Adresse IP LAN/WAN : 10.0.0.9",
                                         "Port connexion LAN/WAN : 9000",
                                         "Code client LAN/WAN : 4242",
                                         "Autoriser les commandes : O",
                                         "Monitoring :",
                                         "Mode de connexion : Individuel",
                                         "Adresse IP : 192.168.1.99",
                                         "Port connexion : 5000",
                                         "Code site : 0042"}),
                 QString());
        // No line may begin a row 13 of the table, even though row 13 of CANAL_IP is stored.
        QVERIFY(!second.contains(QStringLiteral("13 ")));
        // The pages are joined so that a secret is caught whichever page it would land on.
        const QString all = pages.join(QLatin1Char('\n'));
        // The fragments are prefixes, so "ftp-pw" covers both destination passwords.
        for (const char *secret : {"phrase", "wpa-key", "mail-pw", "ftp-pw", "sms-pw", "ddns-pw"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    }

    // The monitoring lines from the packed text, the Wi-Fi mode and an
    // empty key.
    void packedAndCodedTexts_data()
    {
        // The packed monitoring text is split on '&'. The leading letter chooses the mode, the
        // next part is the port, and everything after that is joined into the site code. For
        // example, "C&80&12&34" gives port 80 and code 1234.
        QTest::addColumn<QString>("monitoring");
        QTest::addColumn<QString>("wifi");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("lines");
        // "A" selects ad hoc Wi-Fi, and an empty key leaves the WPA line bare instead of masked.
        QTest::newRow("multi-site, ad hoc, no key")
            << "C&80&12&34"
            << "A"
            << ""
            << QStringList({"Mode de connexion : Multi-sites", "Port connexion : 80", "Code site : 1234",
                            "Mode de connexion Wi-Fi : Point à point (ad-hoc)", "Clé de sécurité WPA :"});
        // With only one '&', the port is still read, but the site code stays empty. Any non-empty
        // key, even one character, prints as eight asterisks.
        QTest::newRow("no second separator")
            << "S&443"
            << "I"
            << "x"
            << QStringList({"Mode de connexion : Individuel", "Port connexion : 443", "Code site :",
                            "Mode de connexion Wi-Fi : Point d'accés (WPA TKIP)", "Clé de sécurité WPA : ********"});
        // An empty packed text reads as unused, and an unknown Wi-Fi letter such as "Z" prints no
        // mode at all.
        QTest::newRow("empty, unknown mode")
            << ""
            << "Z"
            << ""
            << QStringList({"Mode de connexion : Inutilisé",
                            "Port connexion :", "Code site :", "Mode de connexion Wi-Fi :", "Clé de sécurité WPA :"});
    }
    void packedAndCodedTexts()
    {
        QFETCH(QString, monitoring);
        QFETCH(QString, wifi);
        QFETCH(QString, key);
        QFETCH(QStringList, lines);
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        // Only the two fields under test are stored, so every other line of the report keeps its
        // unset form.
        StoreRow(QStringLiteral("RESEAU.DBF"), 1, {{"MODE_WIFI", wifi}, {"CLE_WIFI", key}});
        // Row 2 of DEST_IP holds the packed monitoring text, as it does in networkSettings.
        StoreRow(QStringLiteral("DEST_IP.DBF"), 2, {{"MONITORING", monitoring}});
        TQuickReport_Reseau report(nullptr);
        QTemporaryDir dir;
        // The pages are joined so that each expected line is found whatever page it lands on.
        const QString text = RenderedPages(report, dir, QStringLiteral("reseau.pdf")).join(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // The caption is derived from the expected line. "Port connexion : 80" splits on " : "
            // into "Port connexion". "Code site :" has no " : ", so it is cut at ':' to "Code site
            // ", which is trimmed.
            const QString caption = line.section(QStringLiteral(" : "), 0, 0).section(QLatin1Char(':'), 0, 0);
            // Adding " :" back keeps "Mode de connexion :" from matching "Mode de connexion Wi-Fi
            // :". Exactly one line must hold the caption, and it must equal the expected line.
            QCOMPARE(LinesWith(text, caption.trimmed() + QStringLiteral(" :")), QStringList({line}));
        }
    }

    // The GSM interface: one page marked "1", the delay in seconds, the
    // cyclic test in the unit chosen.
    void gsmInterface_data()
    {
        // Both durations are stored in every row, so the unit letter alone decides which one
        // prints. "H" prints TC_DUR_H, and "J" prints TC_DUR_J.
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("unitLine");
        QTest::addColumn<QString>("durationLine");
        QTest::newRow("hours") << "H"
                               << "Choix durée en Heure"
                               << "Durée 0230";
        QTest::newRow("days") << "J"
                              << "Choix durée en jour"
                              << "Durée 07";
    }
    void gsmInterface()
    {
        QFETCH(QString, unit);
        QFETCH(QString, unitLine);
        QFETCH(QString, durationLine);
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("204/xxx"));
        // The two telephone flags are not stored, and they are expected to print N.
        StoreRow(QStringLiteral("SARBONEL.DBF"), 1,
                 {{"SECOURS", "O"},
                  {"RET_GSM", "3600"},
                  {"TC_CHXJH", unit},
                  {"TC_DUR_H", "0230"},
                  {"TC_DUR_J", "07"},
                  {"TC_DEBUT", "0815"},
                  {"TC_ASS", "Arrêt"},
                  {"NUM_LG", "16"},
                  {"NUM_PREF", "3"},
                  {"NUM_TEL", "0699887766"}});
        TQuickReport_Sarbonel report(nullptr);
        QTemporaryDir dir;
        // The report must print on a single page and close its table once rendered.
        const QStringList pages = RenderedPages(report, dir, QStringLiteral("gsm.pdf"));
        QVERIFY(!Site_Bd->Table_sarbonel.isActive());
        QCOMPARE(pages.size(), 1);
        // On this page, the print day and the page number "1" share one line.
        QCOMPARE(LinesWith(pages.first(), QStringLiteral("Impression du")),
                 QStringList({"Impression du 14/12/2026 1"}));
        QCOMPARE(MissingInOrder(pages.first(),
                                {"Paramètres Interface GSM", "Secours RTC O", "Retard défaut GSM 3600 secondes",
                                 "Format numéro téléphone RTC", "Longueur numéro 16", "Supprimer préfixe 3",
                                 "Numéro téléphone GSM", "Téléphone incorrect N", "Téléphone substitution N",
                                 "Numéro téléphone 0699887766", "Test cyclique GSM", unitLine, durationLine,
                                 "Heure début 0815", "Asservi M/A total Arrêt"}),
                 QString());
    }

    // The remote-monitoring service: its flags in two columns of six.
    void remoteMonitoring()
    {
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        // Only four flags are set. The other flags of the two columns are expected to print N.
        StoreRow(QStringLiteral("BELCRONE.DBF"), 1,
                 {{"VALIDE", "O"}, {"NUM_CLIENT", "0012345678"}, {"ALARME", "O"}, {"ACCES_DIST", "O"}});
        TQuickReport_Belcastrone report(nullptr);
        QTemporaryDir dir;
        const QStringList pages = RenderedPages(report, dir, QStringLiteral("belcastrone.pdf"));
        QVERIFY(!Site_Bd->Table_belcrone.isActive());
        QCOMPARE(pages.size(), 1);
        // Each expected line pairs a left-column flag with its right-column neighbour. The print
        // line and the page number are matched here as separate texts, in that order.
        QCOMPARE(MissingInOrder(pages.first(),
                                {"Impression du 14/12/2026", "1", "Paramètres belcastrone", "Valide O",
                                 "Code client 0012345678", "Transmission événements vers frontal de réception",
                                 "Alarme O Défaut R.T.C N", "Incendie N M/A total N", "Assistance N Marche Partielle N",
                                 "Batterie N Exclusion N", "Electrique N Accès installateur N",
                                 "Autosurveillance N Accès distant O"}),
                 QString());
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, and the data slots feed
// their rows. The moc include is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestNetworkReports)
#include "test_network_reports.moc"
