// The received-configuration dialog: the tree of what the central reported,
// the comparison with the open site's row and the update of that row, as
// the installer answers the question.
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "transfer/read/form_receive_config.h"
#include "transfer/read/received_config.h"

#include <QPushButton>
#include <QTreeWidget>

#include <optional>

namespace {

using Answer = std::optional<ui::Answer>; // nothing: no question expected
using Values = QHash<QString, QString>;

// Keypads 0 and 3, modules 1, 2 and 12 (a relay card on 2), reader 1, the
// transmitter; a 7440 with version 206.
HardwareReport SomeReport()
{
    // Model code 2 shows as "7440" (see modelTexts); the module indices follow the 9 + address − 1
    // rule used in tree(), so 9, 10 and 20 are modules 1, 2 and 12.
    HardwareReport report;
    report.modelCode = 2;
    report.version = "206A01";
    // Every relay position starts at '4'; only index 10 (9 + 2 − 1, module 2) gets '8', which is
    // the one relay card the tree lists.
    report.relays.fill('4');
    for (const int k : {0, 3, 9, 10, 20, 25, 34})
        report.modules[k] = 1;
    report.relays[10] = '8';
    return report;
}

// The site row that says what the report says, field by field.
Values RowOf(const HardwareReport &report)
{
    // Pairs are inserted in order, so if SiteHardwareValues gave a field twice, the later value
    // would replace the earlier one.
    Values values;
    for (const auto &[field, value] : SiteHardwareValues(report))
        values.insert(field, value);
    return values;
}

struct DialogCase {
    HardwareReport report = SomeReport();
    Values siteChanges; // the site row differs from the report by these
};

} // namespace

class TestReceivedConfig : public QObject {
    Q_OBJECT
private slots:
    void modelTexts();
    void tree();
    void closing_data();
    void closing();
    void updateWritesEveryField();
    void blocksNoLongerOffered();
};

void TestReceivedConfig::modelTexts()
{
    // Code 7 matches no model and falls back to "7440"; code 8 is "7412" even though 6 is skipped.
    const QList<std::pair<int, QString>> codes = {{0, "7410"}, {1, "7420"}, {2, "7440"}, {3, "7411"},
                                                  {4, "7421"}, {5, "7441"}, {8, "7412"}, {7, "7440"}};
    for (const auto &[code, text] : codes)
        QCOMPARE(ReportedModelText(code), text);
    // Only the first three characters are kept, followed by "/xxx", so trailing blanks as in "307
    // " do not change the result.
    QCOMPARE(ReportedVersionText("205A01"), QStringLiteral("205/xxx"));
    QCOMPARE(ReportedVersionText("307   "), QStringLiteral("307/xxx"));
}

// What the dialog shows: a heading per kind of equipment, the addresses
// present under it; a relay mark of an absent module is not shown.
void TestReceivedConfig::tree()
{
    // The site and recorder must exist before the dialog, because closing it at the end compares
    // the report with the site row and may ask a question.
    DetectionSite site;
    MessageRecorder messages;
    HardwareReport report = SomeReport();
    // A mark at a reader's position has no relay card to show, and module 5 has no module present,
    // so neither mark may add an entry under the relay heading.
    report.relays[30 - 0] = '8'; // position of a reader, meaningless
    report.relays[9 + 5 - 1] = '8'; // module 5, not present
    TForm_receive_config dialog(nullptr, report);
    ShowForm(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration centrale."));
    QTreeWidget *tree = dialog.TreeView_Config;
    QList<std::pair<QString, QStringList>> shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList children;
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
            children << tree->topLevelItem(i)->child(c)->text(0);
        shown.append({tree->topLevelItem(i)->text(0), children});
    }
    const QList<std::pair<QString, QStringList>> expected = {
        {"Modéle", {"7440"}},
        {"Version", {"206/xxx"}},
        {"Modules EXM réf 4130-4131", {"Adresse = 01", "Adresse = 02", "Adresse = 12"}},
        {"Extension carte relais réf 4264", {"Adresse = 02"}},
        {"Claviers réf 4370-4371-4371K-4376", {"Adresse = 0", "Adresse = 3"}},
        {"Lecteurs Prox.", {"Adresse = 1"}},
        {"Imprimante réf 4180", {}},
        {"Interface GSM réf 8620P", {}},
        {"Transmetteur réf 8740R", {"Présent"}},
    };
    QCOMPARE(shown, expected);
    // The screenshot is written only when the variable names a folder; otherwise the test saves
    // nothing.
    const QString folder = qEnvironmentVariable("VARNELIS_SCREENSHOTS");
    if (!folder.isEmpty())
        dialog.grab().save(folder + QStringLiteral("/form_receive_config.png"));
    // Closing runs the comparison with the site row, so a "No" is queued in case it asks; that
    // answer leaves the row untouched.
    messages.answers = {ui::Answer::No};
    dialog.done(0);
}

// However the dialog is closed, it sets the report against the site row:
// no question when they agree; at the first difference a question naming
// it, whose "Oui" rewrites the row and the model code.
void TestReceivedConfig::closing_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<int>("reportedCode");
    QTest::addColumn<QByteArray>("reportedVersion");
    QTest::addColumn<Values>("siteChanges");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("difference");
    // This column is checked only for SiteUpdated rows; in the other rows ModelCode must keep its
    // value from before the dialog.
    QTest::addColumn<int>("modelCode"); // after the dialog

    using R = TForm_receive_config::Result;
    const Values none;
    QTest::newRow("no difference") << "7440" << 2 << QByteArray("206A01") << none << Answer() << int(R::NoDifference)
                                   << QString() << 3;
    // Code 7 shows as "7440", the same as the site's model, so no question is asked.
    QTest::newRow("unknown code shows as 7440")
        << "7440" << 7 << QByteArray("206A01") << none << Answer() << int(R::NoDifference) << QString() << 3;
    QTest::newRow("7412, Oui") << "7440" << 8 << QByteArray("307A01") << none << Answer(ui::Answer::Yes)
                               << int(R::SiteUpdated) << "Modéle" << 4;
    QTest::newRow("7411, Non") << "7440" << 3 << QByteArray("206A01") << none << Answer(ui::Answer::No)
                               << int(R::Declined) << "Modéle" << 3;
    QTest::newRow("version 205, Oui") << "7440" << 2 << QByteArray("205A01") << none << Answer(ui::Answer::Yes)
                                      << int(R::SiteUpdated) << "Version" << 3;
    QTest::newRow("module 7 on the site only")
        << "7440" << 2 << QByteArray("206A01") << Values{{"ES_ADR07", "O"}} << Answer(ui::Answer::No)
        << int(R::Declined) << "Modules EXM" << 3;
    // The tree hides this mark, but the comparison still counts it: the site has '8' where the
    // report has '4', and it is named as "Carte relais".
    QTest::newRow("relay mark of an absent module")
        << "7440" << 2 << QByteArray("206A01") << Values{{"RL_ADR05", "8"}} << Answer(ui::Answer::Yes)
        << int(R::SiteUpdated) << "Carte relais" << 3;
    QTest::newRow("keypad") << "7440" << 2 << QByteArray("206A01") << Values{{"CL_ADR03", "N"}}
                            << Answer(ui::Answer::No) << int(R::Declined) << "Claviers" << 3;
    QTest::newRow("reader") << "7440" << 2 << QByteArray("206A01") << Values{{"LP_ADR07", "O"}}
                            << Answer(ui::Answer::No) << int(R::Declined) << "Lecteurs Prox." << 3;
    QTest::newRow("printer") << "7440" << 2 << QByteArray("206A01") << Values{{"IMP", "O"}} << Answer(ui::Answer::No)
                             << int(R::Declined) << "Imprimante" << 3;
    QTest::newRow("GSM interface") << "7440" << 2 << QByteArray("206A01") << Values{{"GSM", "O"}}
                                   << Answer(ui::Answer::No) << int(R::Declined) << "Interface GSM" << 3;
    QTest::newRow("transmitter only, Oui") << "7440" << 2 << QByteArray("206A01") << Values{{"COM", "N"}}
                                           << Answer(ui::Answer::Yes) << int(R::SiteUpdated) << "Transmetteur" << 3;
    // An empty flag does not count as "N", so it differs from the report's value.
    QTest::newRow("empty flag field") << "7440" << 2 << QByteArray("206A01") << Values{{"IMP", ""}}
                                      << Answer(ui::Answer::No) << int(R::Declined) << "Imprimante" << 3;
    // A "Oui" stores the model as a number (7410 gives 1, 7441 gives 6, 7412 gives 4), not as the
    // reported code.
    QTest::newRow("7420 site, 7410 central, Oui")
        << "7420" << 0 << QByteArray("206A01") << none << Answer(ui::Answer::Yes) << int(R::SiteUpdated) << "Modéle"
        << 1;
    QTest::newRow("7410 site, 7441 central, Oui")
        << "7410" << 5 << QByteArray("206A01") << none << Answer(ui::Answer::Yes) << int(R::SiteUpdated) << "Modéle"
        << 6;
}

void TestReceivedConfig::closing()
{
    QFETCH(QString, refCent);
    QFETCH(int, reportedCode);
    QFETCH(QByteArray, reportedVersion);
    QFETCH(Values, siteChanges);
    QFETCH(Answer, answer);
    QFETCH(int, result);
    QFETCH(QString, difference);
    QFETCH(int, modelCode);

    HardwareReport report = SomeReport();
    report.modelCode = reportedCode;
    report.version = reportedVersion;
    // REF_CENT and VERSION are removed because the DetectionSite constructor sets them from
    // refCent and "206/xxx"; siteChanges are then laid over the row and replace any field they
    // name.
    Values row = RowOf(SomeReport());
    row.remove(QStringLiteral("REF_CENT"));
    row.remove(QStringLiteral("VERSION"));
    row.insert(siteChanges);
    DetectionSite site(refCent, QStringLiteral("206/xxx"), row);
    // This byte snapshot, together with ModelCode, shows that a declined or unneeded update writes
    // nothing.
    const QByteArray before = site.bytes(QStringLiteral("../SITE.DBF"));
    const int modelBefore = ModelCode;

    MessageRecorder messages;
    // An answer is queued only when a question is expected; otherwise the recorder must stay
    // empty.
    if (answer)
        messages.answers = {*answer};
    TForm_receive_config dialog(nullptr, report);
    ShowForm(dialog);
    QTest::mouseClick(dialog.BitBtn_OK, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);

    if (answer) {
        QCOMPARE(messages.messages.size(), 1);
        const ui::Message &question = messages.messages.first();
        // The text names only the first difference found, followed by the fixed question, and a
        // single message is asked.
        QCOMPARE(question.text, difference + "\nVoulez-vous mettre à jour \nla configuration du site ?");
        QCOMPARE(question.title, QStringLiteral("Materiel different."));
        QCOMPARE(question.kind, ui::MessageKind::Error);
        QCOMPARE(question.buttons, ui::Buttons::YesNo);
        QCOMPARE(question.defaultAnswer, ui::Answer::No);
    } else {
        QVERIFY(messages.messages.isEmpty());
    }
    if (result == TForm_receive_config::SiteUpdated) {
        // The stored texts come from the report: code 8 and "307A01" give "7412" and "307/xxx".
        QCOMPARE(site.stored(QStringLiteral("../SITE.DBF"), 1, QStringLiteral("REF_CENT")),
                 ReportedModelText(reportedCode));
        QCOMPARE(site.stored(QStringLiteral("../SITE.DBF"), 1, QStringLiteral("VERSION")),
                 ReportedVersionText(reportedVersion));
        QCOMPARE(ModelCode, modelCode);
    } else {
        QCOMPARE(site.bytes(QStringLiteral("../SITE.DBF")), before);
        QCOMPARE(ModelCode, modelBefore);
    }
}

// "Oui" writes every field of the report, not only the one that differed.
void TestReceivedConfig::updateWritesEveryField()
{
    // COM "N" and the row's StoreRow changes all differ from the report, but the question must
    // name only "Modules EXM", so modules are compared before readers, relays and the transmitter.
    Values row = RowOf(SomeReport());
    row.insert(QStringLiteral("COM"), QStringLiteral("N"));
    row.insert(QStringLiteral("VERSION"), QStringLiteral("206/xxx"));
    DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"), row);
    // Fields beyond the first difference that the central reports otherwise.
    StoreRow(QStringLiteral("../SITE.DBF"), 1,
             {{"LP_ADR01", "N"}, {"RL_ADR02", "4"}, {"ES_ADR15", "O"}, {"NOM", "Chez moi"}});

    MessageRecorder messages;
    messages.answers = {ui::Answer::Yes};
    TForm_receive_config dialog(nullptr, SomeReport());
    ShowForm(dialog);
    // Rejecting the dialog takes the same path as OK: the comparison still runs and "Oui" still
    // updates the row.
    dialog.reject();
    QCOMPARE(dialog.result(), int(TForm_receive_config::SiteUpdated));
    QVERIFY(messages.texts().first().startsWith(QStringLiteral("Modules EXM\n")));
    const auto stored = [&](const char *field) {
        return site.stored(QStringLiteral("../SITE.DBF"), 1, QLatin1String(field));
    };
    // Each field that differed now holds the report's value, even though the question named only
    // the modules.
    QCOMPARE(stored("COM"), QStringLiteral("O"));
    QCOMPARE(stored("LP_ADR01"), QStringLiteral("O"));
    QCOMPARE(stored("RL_ADR02"), QStringLiteral("8"));
    QCOMPARE(stored("ES_ADR15"), QStringLiteral("N"));
    QCOMPARE(stored("ES_ADR01"), QStringLiteral("O"));
    QCOMPARE(stored("CL_ADR03"), QStringLiteral("O"));
    // Only keypads 0 and 3 are reported, so keypad 1 is written "N".
    QCOMPARE(stored("CL_ADR01"), QStringLiteral("N"));
    QCOMPARE(stored("IMP"), QStringLiteral("N"));
    // Other fields of the row are left alone.
    QCOMPARE(stored("NOM"), QStringLiteral("Chez moi"));
    // The report yields 51 field values, so the checks above cover a sample of what "Oui" writes.
    QCOMPARE(SiteHardwareValues(SomeReport()).size(), 51);
}

void TestReceivedConfig::blocksNoLongerOffered()
{
    // The result is the entries of the first list that are missing from the second, in order; an
    // empty first list gives an empty result.
    QCOMPARE(BlocksNoLongerOffered({"Secteurs", "Badges", "Horloges"}, {"Secteurs", "Codes", "Horloges"}),
             QStringList{"Badges"});
    QVERIFY(BlocksNoLongerOffered({}, {"Secteurs"}).isEmpty());
}

VARNELIS_UI_TEST_MAIN(TestReceivedConfig)
#include "test_received_config.moc"
