/*
 * Table-driven Qt tests that pin the central-model rules. Each `_data` slot builds named rows, and
 * its paired slot fetches the row's inputs and compares each function's result with an expected
 * column through `QTEST`. The rules cover a reference string to a model code and a version list, a
 * model code to numeric limits, a version and model code to feature flags, menu gating, and
 * whether monitoring is allowed. `EnabledCommands` flattens a `MenuGating` into an ordered caption
 * list, so each menu expectation is written as a single list. Rows share no state.
 */
#include "site/central_models.h"

#include <QTest>

namespace {

// The enabled gated commands, by their menu captions.
QStringList EnabledCommands(const MenuGating &g)
{
    // The order of this array fixes the order of the returned list, so every expected list in
    // `menuGating_data` must follow this order. A `MenuGating` field that is not listed here is
    // never checked by `menuGating`.
    const std::pair<bool, const char *> commands[] = {
        {g.autoArming, "M.E.S automatique"}, {g.printer, "Imprimante"},
        {g.belcastrone, "Belcastrone"},      {g.gsmInterface, "Interface GSM"},
        {g.proximityReaders, "Lecteurs"},    {g.badges, "Badges"},
        {g.videoZones, "Zones vidéo"},       {g.networks, "Réseaux"},
        {g.automaton, "Automate"},           {g.clocks, "Horloges"},
        {g.recorderReadout, "Contrôleur"},   {g.keypadEmulation, "Emulation"},
    };
    QStringList enabled;
    // Captions are stored as UTF-8 byte strings, so accented captions such as "Zones vidéo" only
    // match the expected lists because they are decoded with `fromUtf8`.
    for (const auto &[on, name] : commands) {
        if (on)
            enabled << QString::fromUtf8(name);
    }
    return enabled;
}

} // namespace

class TestCentralModels : public QObject {
    Q_OBJECT
private slots:
    void referenceGivesModelAndVersions_data();
    void referenceGivesModelAndVersions();
    void modelLimits_data();
    void modelLimits();
    void versionRules_data();
    void versionRules();
    void menuGating_data();
    void menuGating();
    void monitoring_data();
    void monitoring();
};

void TestCentralModels::referenceGivesModelAndVersions_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QStringList>("versions");

    // The 200-series versions are listed newest first. `QTEST` compares lists element by element,
    // so both order and content must match.
    const QStringList twoHundreds{"206/xxx", "205/xxx", "204/xxx", "203/xxx", "202/xxx", "201/xxx"};
    QTest::newRow("7410") << "7410" << 1 << twoHundreds;
    QTest::newRow("7420") << "7420" << 2 << twoHundreds;
    // Model 3 offers the six 200-series versions plus 103, which is appended after them.
    QTest::newRow("7440") << "7440" << 3 << (twoHundreds + QStringList{"103/xxx"});
    QTest::newRow("7411") << "7411" << 4 << QStringList{"306/xxx", "305/xxx"};
    // 7412 shares model code 4 with 7411 but has its own list, so the model code alone cannot
    // choose the version list.
    QTest::newRow("7412 has a list of its own") << "7412" << 4 << QStringList{"307/xxx"};
    QTest::newRow("7421") << "7421" << 5 << QStringList{"307/xxx", "306/xxx"};
    QTest::newRow("7441") << "7441" << 6 << QStringList{"307/xxx", "306/xxx"};
    // Opening a site takes an unknown reference for the smallest central; the
    // site forms offer the versions of the largest.
    const QStringList threeHundreds{"307/xxx", "306/xxx"};
    // Empty, unrecognised and padded references all give `UnknownModelCode` and the 300-series
    // list. The "padded" row shows that a trailing space is not trimmed, so "7441 " is not read as
    // 7441.
    QTest::newRow("empty") << "" << UnknownModelCode << threeHundreds;
    QTest::newRow("unknown") << "7430" << UnknownModelCode << threeHundreds;
    QTest::newRow("padded") << "7441 " << UnknownModelCode << threeHundreds;
}

void TestCentralModels::referenceGivesModelAndVersions()
{
    QFETCH(QString, reference);
    QTEST(ModelCodeFromRefCent(reference), "modelCode");
    // The version list is reached through `VersionListKey`, so this checks both steps together.
    QTEST(VersionList(VersionListKey(reference)), "versions");
}

void TestCentralModels::modelLimits_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QList<int>>(
        "limits"); // modules, relays, keypads, readers, sectors, autos, codes, badges, families

    // The values follow the column order given in the comment above. For example, 7410 expects 0
    // for the last module address and relay extension, and 20 for user codes and badges.
    QTest::newRow("7410") << 1 << QList<int>{0, 0, 3, 3, 4, 4, 20, 20, 5};
    QTest::newRow("7420") << 2 << QList<int>{2, 2, 3, 3, 4, 4, 20, 20, 5};
    QTest::newRow("7440") << 3 << QList<int>{15, 15, 7, 7, 8, 8, 100, 100, 9};
    // Model code 4 (7411 and 7412) expects the same limits as 7420.
    QTest::newRow("7411/7412") << 4 << QList<int>{2, 2, 3, 3, 4, 4, 20, 20, 5};
    QTest::newRow("7421") << 5 << QList<int>{7, 7, 3, 3, 4, 4, 100, 100, 9};
    QTest::newRow("7441") << 6 << QList<int>{15, 15, 7, 7, 8, 8, 100, 100, 9};
}

void TestCentralModels::modelLimits()
{
    QFETCH(int, modelCode);
    const ModelLimits l = LimitsOfModel(modelCode);
    // Fields are gathered in the same order as the "limits" column comment. Reordering one without
    // the other makes the rows compare the wrong limits.
    QTEST((QList<int>{l.lastModuleAddress, l.lastRelayExtension, l.lastKeypadAddress, l.lastReaderAddress, l.sectors,
                      l.autoArmings, l.userCodes, l.badges, l.families}),
          "limits");
}

void TestCentralModels::versionRules_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<bool>("readers");
    QTest::addColumn<bool>("gsm");
    QTest::addColumn<bool>("remoteCall");
    // `DeriveNfa2p` returns a one-letter string, "O" or "N", which is compared as text.
    QTest::addColumn<QString>("nfa2p");

    QTest::newRow("7440 103") << "103/xxx" << 3 << false << false << false << "N";
    QTest::newRow("7440 201") << "201/xxx" << 3 << false << false << false << "N";
    QTest::newRow("7440 202") << "202/xxx" << 3 << false << false << true << "O";
    QTest::newRow("7440 204") << "204/xxx" << 3 << false << true << true << "O";
    // For version 205, readers are allowed on 7410. The 7441 and 7421 rows show the model code
    // also enters `ReadersAllowed`.
    QTest::newRow("7410 205") << "205/xxx" << 1 << true << true << true << "N";
    QTest::newRow("7420 201") << "201/xxx" << 2 << false << false << false << "O";
    QTest::newRow("7411 305") << "305/xxx" << 4 << false << true << true << "N";
    QTest::newRow("7411 306") << "306/xxx" << 4 << true << true << true << "O";
    QTest::newRow("7412 307") << "307/xxx" << 4 << false << true << true << "N";
    QTest::newRow("7441 307") << "307/xxx" << 6 << true << true << true << "N";
    QTest::newRow("7421 306") << "306/xxx" << 5 << true << true << true << "N";
    // An unlisted version gives no readers, GSM or remote call. `DeriveNfa2p` still gives "O" here
    // for model 2, as it does for "7420 201".
    QTest::newRow("unknown version, 7420") << "208/xxx" << 2 << false << false << false << "O";
    // A bare "206" without its suffix is not treated like a listed version: every flag is false.
    QTest::newRow("number without suffix") << "206" << 3 << false << false << false << "N";
    QTest::newRow("empty") << "" << 1 << false << false << false << "N";
}

void TestCentralModels::versionRules()
{
    QFETCH(QString, version);
    QFETCH(int, modelCode);
    QTEST(ReadersAllowed(version, modelCode), "readers");
    QTEST(GsmAllowed(version), "gsm");
    QTEST(RemoteCallVersion(version), "remoteCall");
    QTEST(DeriveNfa2p(modelCode, version), "nfa2p");
}

void TestCentralModels::menuGating_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QStringList>("enabled");

    // `ReadersAllowed` is true for 7411 with 306, yet "Lecteurs" and "Badges" stay off, so reader
    // menus are not gated by that flag alone.
    QTest::newRow("7411 306: readers declared, no reader menus")
        << "306/xxx" << 4 << QStringList{"Interface GSM", "Zones vidéo", "Réseaux", "Emulation"};
    QTest::newRow("7411 305") << "305/xxx" << 4 << QStringList{"Interface GSM", "Zones vidéo", "Emulation"};
    QTest::newRow("7412 307") << "307/xxx" << 4 << QStringList{"Interface GSM", "Zones vidéo", "Réseaux",  "Automate",
                                                               "Horloges",      "Contrôleur",  "Emulation"};
    // Each 7440 row from 103 to 203 adds commands in turn, so these rows pin the version at which
    // each one appears.
    QTest::newRow("7440 103") << "103/xxx" << 3 << QStringList{"M.E.S automatique", "Imprimante"};
    QTest::newRow("7440 201") << "201/xxx" << 3 << QStringList{"M.E.S automatique", "Imprimante", "Contrôleur"};
    QTest::newRow("7440 202") << "202/xxx" << 3
                              << QStringList{"M.E.S automatique", "Imprimante", "Belcastrone", "Contrôleur"};
    QTest::newRow("7440 203") << "203/xxx" << 3
                              << QStringList{"M.E.S automatique", "Imprimante", "Belcastrone", "Contrôleur",
                                             "Emulation"};
    QTest::newRow("7410 206") << "206/xxx" << 1
                              << QStringList{"M.E.S automatique", "Imprimante", "Belcastrone", "Interface GSM",
                                             "Lecteurs",          "Badges",     "Zones vidéo", "Réseaux",
                                             "Contrôleur",        "Emulation"};
    QTest::newRow("7441 307: everything")
        << "307/xxx" << 6
        << QStringList{"M.E.S automatique", "Imprimante", "Belcastrone", "Interface GSM", "Lecteurs",   "Badges",
                       "Zones vidéo",       "Réseaux",    "Automate",    "Horloges",      "Contrôleur", "Emulation"};
    // An unrecognised version on model 2 still enables five commands rather than none.
    QTest::newRow("unknown version") << "999/xxx" << 2
                                     << QStringList{"M.E.S automatique", "Imprimante", "Belcastrone", "Contrôleur",
                                                    "Emulation"};
}

void TestCentralModels::menuGating()
{
    QFETCH(QString, version);
    QFETCH(int, modelCode);
    QTEST(EnabledCommands(MenuGatingFor(version, modelCode)), "enabled");
}

void TestCentralModels::monitoring_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("pcLink");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("allowed");

    // Allowed only where `pcLink` is "LAN", the connection is "L" or "W", and the version is 206,
    // 306 or 307 in these rows.
    QTest::newRow("206 LAN local") << "206/xxx"
                                   << "LAN"
                                   << "L" << true;
    QTest::newRow("306 LAN public") << "306/xxx"
                                    << "LAN"
                                    << "W" << true;
    QTest::newRow("307 LAN local") << "307/xxx"
                                   << "LAN"
                                   << "L" << true;
    // Connection "G" is refused even on LAN with version 206.
    QTest::newRow("GPRS") << "206/xxx"
                          << "LAN"
                          << "G" << false;
    // A serial link, by port name or by device path, is refused whatever the version or
    // connection.
    QTest::newRow("serial port") << "206/xxx"
                                 << "COM1"
                                 << "L" << false;
    QTest::newRow("serial device") << "307/xxx"
                                   << "/dev/ttyUSB0"
                                   << "W" << false;
    // Version 205 is refused even with LAN and "L", per the row name.
    QTest::newRow("no network module") << "205/xxx"
                                       << "LAN"
                                       << "L" << false;
    // An empty connection is refused.
    QTest::newRow("no connection chosen") << "206/xxx"
                                          << "LAN"
                                          << "" << false;
}

void TestCentralModels::monitoring()
{
    QFETCH(QString, version);
    QFETCH(QString, pcLink);
    QFETCH(QString, connection);
    // The argument order is version, link, then connection.
    QTEST(MonitoringAllowed(version, pcLink, connection), "allowed");
}

// `QTEST_GUILESS_MAIN` creates a `QCoreApplication` but no GUI before running the slots.
QTEST_GUILESS_MAIN(TestCentralModels)
#include "test_central_models.moc"
