// Whole sends of fixture sites to the simulated central, over a
// pseudo-terminal and over TCP (plain and enciphered), and the faults of
// the line: the central's configuration is read back field by field and
// compared with the site's tables.

#include "central_view.h"
#include "link/link_delays.h"
#include "link/link_globals.h"
#include "link/session_link.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "support/central_on_carrier.h"
#include "support/largest_site.h"
#include "support/program_globals.h"
#include "support/resent_requests.h"
#include "transfer/send/send_sequencer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Misbehaviour = SimulatedCentral::Misbehaviour;
using Outcome = SendSequencer::Outcome;

Q_DECLARE_METATYPE(SendSequencer::Outcome)

using Faults = QList<RequestFault>;

namespace {

constexpr int Patience = 120000; // a whole large site on a loaded machine
// For the tests of the reply time-out; the others await the central's
// replies as long as the program does, as on a busy machine a short wait
// would resend a frame the central took.
constexpr int ShortReplyTimeout = 300;
constexpr int Pause = 2;

// The largest site of a reference, the simulated central on the chosen
// carrier, and the sending form's link and sequencer between them.
struct SendBench {
    LargestSiteRoot fixtureSite;
    const QString &folder;
    const SelectionLists &lists;
    const SendingSite sending;
    TSite_Bd bd;
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    FakeLinkEnvironment &environment;
    std::unique_ptr<SessionLink> link;
    std::unique_ptr<SendSequencer> sequencer;
    QList<std::pair<Outcome, QString>> outcomes;

    SendBench(const QString &refCent, Carrier carrier, const QHash<QString, QString> &extra = {},
              int replyTimeout = LinkDelays::ReplyTimeout, int pause = Pause)
        : fixtureSite(refCent, extra)
        , folder(fixtureSite.folder)
        , lists(fixtureSite.lists)
        , sending{fixtureSite.modelCode, fixtureSite.fixture.version}
        , farEnd(carrier)
        , central(farEnd.central)
        , environment(farEnd.environment)
    {
        link = std::make_unique<SessionLink>(
            environment, ShortWaits(SessionProfiles::Sending(), replyTimeout, pause, LinkDelays::AccessCheckSlow));
        link->AttachSerialReader();
        sequencer = std::make_unique<SendSequencer>(*link);
        QObject::connect(sequencer.get(), &SendSequencer::finished, [this](Outcome outcome, const QString &block) {
            outcomes.append({outcome, block});
        });
    }

    QStringList offered() const { return OfferedSendBlocks({sending.version, sending.modelCode, lists}); }
    SendPlan plan(const QStringList &chosen) { return BuildSendPlan(bd, folder, sending, lists, chosen); }

    // Connects, sends the plan once access is granted, and waits for the end.
    bool send(const SendPlan &plan)
    {
        QObject::connect(link.get(), &SessionLink::accessGranted, sequencer.get(),
                         [this, plan] { sequencer->start(plan); });
        QObject::connect(link.get(), &SessionLink::linkFailed, sequencer.get(), &SendSequencer::linkLost);
        if (!link->Connect({sending.version.toLatin1(), sending.modelCode, "123456"}))
            return false;
        // An event loop of its own: QTest::qWaitFor sleeps between its turns,
        // which would slow every exchange.
        QEventLoop loop;
        QObject::connect(sequencer.get(), &SendSequencer::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        if (outcomes.isEmpty())
            loop.exec();
        return !outcomes.isEmpty();
    }

    QStringList differences(const QStringList &blocks) const
    {
        const ModelLimits limits = LimitsOfModel(sending.modelCode);
        // A family of model 5 (nine families) has four sector flags.
        const int familySectors = limits.families == 9 && limits.sectors == 8 ? 8 : 4;
        return central_view::CompareWithSite(central.configuration(), folder, blocks, limits.sectors, limits.families,
                                             familySectors, CodeTableFile(sending.modelCode),
                                             BadgeTableFile(sending.modelCode), lists.inputModules, lists.outputBlocks,
                                             lists.keypads, lists.readers);
    }

    // The configuration frames the central received (access request left out).
    QList<QByteArray> configurationFrames() const
    {
        QList<QByteArray> frames = central.receivedFrames();
        frames.removeFirst();
        return frames;
    }
};

// The frames a plan puts on the line, in order.
QList<QByteArray> Wire(const SendPlan &plan, quint8 address = LocalFrameAddress)
{
    QList<QByteArray> frames;
    for (const PlannedBlock &block : plan.blocks)
        for (const PlannedFrame &frame : block.frames)
            frames << SimulatedCentral::frame(0x05, address, frame.payload);
    return frames;
}

} // namespace

class TestSendSequencer : public QObject {
    Q_OBJECT
private slots:
    void init() { m_globals.emplace(); }
    void cleanup()
    {
        EndModemCall();
        m_globals.reset();
    }
    void wholeSite_data();
    void wholeSite();
    void faults_data();
    void faults();
    void resendCosts_data();
    void resendCosts();
    void droppedConnection_data();
    void droppedConnection();
    void stopMidBlock();
    void refusedValueSendsNothing();
    void unopenableTableSendsNothing();
    void blockWithoutRowsIsNamed();
    void stepOrderWhateverTheChoiceOrder();
    void comparisonSeesAChangedField();

private:
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestSendSequencer::wholeSite_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<int>("carrier");
    for (const QString &reference : CentralReferences())
        QTest::addRow("%s, pseudo-terminal", qPrintable(reference)) << reference << int(Carrier::PseudoTerminal);
    QTest::addRow("7410, modem session") << QStringLiteral("7410") << int(Carrier::Modem);
    for (const QString &reference : CentralReferences()) {
        QTest::addRow("%s, TCP", qPrintable(reference)) << reference << int(Carrier::Tcp);
        QTest::addRow("%s, enciphered TCP", qPrintable(reference)) << reference << int(Carrier::EncipheredTcp);
    }
}

// Every block the site's central takes, sent whole: every frame once, in
// step order, and the central's configuration equal to the tables.
void TestSendSequencer::wholeSite()
{
    QFETCH(QString, refCent);
    QFETCH(int, carrier);
    SendBench bench(refCent, Carrier(carrier));
    const QStringList blocks = bench.offered();
    const SendPlan plan = bench.plan(blocks);
    QCOMPARE(plan.emptyBlocks, QStringList());
    QCOMPARE(plan.leftOutRows, QStringList());

    QVERIFY(bench.send(plan));
    QCOMPARE(bench.outcomes, (QList<std::pair<Outcome, QString>>{{Outcome::Completed, QString()}}));
    QCOMPARE(bench.configurationFrames(), Wire(plan, bench.link->FrameAddress()));
    QCOMPARE(bench.differences(blocks), QStringList());
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
}

void TestSendSequencer::faults_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<int>("replyTimeout");
    QTest::addColumn<int>("replyDelay");
    QTest::addColumn<int>("pause");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QList<int>>("sent"); // plan frames in the order the central received them (from 0)
    using M = Misbehaviour;
    const int shortTimeout = ShortReplyTimeout;
    const int programTimeout = LinkDelays::ReplyTimeout;
    // Secteurs and Claviers of a small central: frames 0-3 and 4-7, which are
    // requests 1-8 of the faults.
    QTest::newRow("acknowledgement dropped") << Faults{{2, 1, M::Silence}} << shortTimeout << 0 << Pause
                                             << Outcome::Completed << QList<int>{0, 1, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("five acknowledgements dropped")
        << Faults{{2, 1, M::Silence}, {2, 2, M::Silence}, {2, 3, M::Silence}, {2, 4, M::Silence}, {2, 5, M::Silence}}
        << shortTimeout << 0 << Pause << Outcome::Failed << QList<int>{0, 1, 1, 1, 1, 1};
    QTest::newRow("frame lost on the line") << Faults{{5, 1, M::DropFrame}} << shortTimeout << 0 << Pause
                                            << Outcome::Completed << QList<int>{0, 1, 2, 3, 4, 4, 5, 6, 7};
    QTest::newRow("wrong check byte for an acknowledgement")
        << Faults{{2, 1, M::BadCheckByte}} << programTimeout << 0 << Pause << Outcome::Completed
        << QList<int>{0, 1, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("acknowledgement from the other address")
        << Faults{{2, 1, M::WrongAddress}} << programTimeout << 0 << Pause << Outcome::Completed
        << QList<int>{0, 1, 1, 2, 3, 4, 5, 6, 7};
    // Only bytes 0, 2 and 5 make an acknowledgement: one of another shape is
    // taken at once.
    QTest::newRow("acknowledgement of another shape") << Faults{{2, 1, M::OtherShape}} << programTimeout << 0 << Pause
                                                      << Outcome::Completed << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("acknowledgement split in two writes")
        << Faults{{2, 1, M::SplitWrites}} << programTimeout << 0 << Pause << Outcome::Completed
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("stale acknowledgement before the reply")
        << Faults{{2, 1, M::TwoFramesInOneWrite}} << programTimeout << 0 << Pause << Outcome::Completed
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    // Past the time-out the frame goes again; the resend's acknowledgement
    // is taken and the late one comes after the end.
    QTest::newRow("late acknowledgement") << Faults{{2, 1, M::LateReply}} << shortTimeout << shortTimeout * 3 / 2
                                          << Pause << Outcome::Completed << QList<int>{0, 1, 1, 2, 3, 4, 5, 6, 7};
    // The late acknowledgement comes in the pause after the resend's, while
    // the next frame, which the line loses, is due: taken for that frame's,
    // the frame would never reach the central.
    QTest::newRow("late duplicate never taken for the next frame's")
        << Faults{{2, 1, M::LateReply}, {3, 1, M::DropFrame}} << shortTimeout << shortTimeout * 4 / 3
        << shortTimeout * 2 / 3 << Outcome::Completed << QList<int>{0, 1, 1, 2, 2, 3, 4, 5, 6, 7};
}

void TestSendSequencer::faults()
{
    QFETCH(Faults, faults);
    QFETCH(int, replyTimeout);
    QFETCH(int, replyDelay);
    QFETCH(int, pause);
    QFETCH(Outcome, outcome);
    QFETCH(QList<int>, sent);
    SendBench bench(QStringLiteral("7410"), Carrier::PseudoTerminal, {}, replyTimeout, pause);
    const QStringList blocks{QStringLiteral("Claviers"), QStringLiteral("Secteurs")};
    const SendPlan plan = bench.plan(blocks);
    QCOMPARE(plan.frameCount(), 8);
    PlaceFaults(bench.central, faults, SentAgainUnchanged);
    bench.central.setReplyDelayMs(replyDelay);

    QVERIFY(bench.send(plan));
    const QString block = outcome == Outcome::Completed ? QString() : QStringLiteral("Secteurs");
    QCOMPARE(bench.outcomes, (QList<std::pair<Outcome, QString>>{{outcome, block}}));
    // Resends carry the bytes of the first send.
    const QList<QByteArray> wire = Wire(plan);
    QList<QByteArray> expected;
    for (int index : sent)
        expected << wire[index];
    const QList<QByteArray> frames = bench.configurationFrames();
    QCOMPARE(replyTimeout < LinkDelays::ReplyTimeout ? WithoutExtraResends(frames, expected, SentAgainUnchanged)
                                                     : frames,
             expected);
    if (outcome == Outcome::Completed)
        QCOMPARE(bench.differences(blocks), QStringList());
    // Nothing goes after the end, late acknowledgements or not.
    QVERIFY(!bench.link->Timer_txd().isActive());
    QTest::qWait(replyDelay + 2 * ShortReplyTimeout);
    QCOMPARE(bench.configurationFrames().size(), frames.size());
    QCOMPARE(bench.outcomes.size(), 1);
}

void TestSendSequencer::resendCosts_data()
{
    QTest::addColumn<int>("misbehaviour");
    QTest::addColumn<int>("timeOuts"); // reply time-outs the send may wait out
    QTest::newRow("corrupted acknowledgement") << int(Misbehaviour::BadCheckByte) << 0;
    QTest::newRow("acknowledgement from the other address") << int(Misbehaviour::WrongAddress) << 0;
    QTest::newRow("lost acknowledgement") << int(Misbehaviour::Silence) << 1;
}

// A refused acknowledgement answered its send: the frame goes again after
// the pause and its acknowledgement lets the next one go at once. A lost
// one costs the one reply time-out that notices it. The reply time-out is
// long here, so a send that waits out one more cannot finish in time.
void TestSendSequencer::resendCosts()
{
    QFETCH(int, misbehaviour);
    QFETCH(int, timeOuts);
    constexpr int LongTimeout = 3000;
    SendBench bench(QStringLiteral("7410"), Carrier::PseudoTerminal, {}, LongTimeout);
    const SendPlan plan = bench.plan({QStringLiteral("Secteurs"), QStringLiteral("Claviers")});
    bench.central.setMisbehaviourAt(2, Misbehaviour(misbehaviour));
    QElapsedTimer elapsed;
    QObject::connect(bench.link.get(), &SessionLink::accessGranted, [&elapsed] { elapsed.start(); });
    QVERIFY(bench.send(plan));
    QCOMPARE(bench.outcomes, (QList<std::pair<Outcome, QString>>{{Outcome::Completed, QString()}}));
    QCOMPARE(bench.configurationFrames().size(), plan.frameCount() + 1);
    QVERIFY2(elapsed.elapsed() < (timeOuts + 1) * LongTimeout, qPrintable(QString::number(elapsed.elapsed())));
}

void TestSendSequencer::droppedConnection_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QString>("message");
    QTest::newRow("TCP") << int(Carrier::Tcp) << QStringLiteral("Erreur TCP/IP|Erreur connexion centrale");
    QTest::newRow("pseudo-terminal") << int(Carrier::PseudoTerminal)
                                     << QStringLiteral("Erreur liaison série|Liaison perdue avec la centrale : "
                                                       "le port %1 ne répond plus.");
}

// The central's end of the line goes in the middle of a block: the send
// ends at once on the lost link, naming its block, never as complete and
// never after waiting out the resends.
void TestSendSequencer::droppedConnection()
{
    QFETCH(int, carrier);
    QFETCH(QString, message);
    SendBench bench(QStringLiteral("7410"), Carrier(carrier), {}, 60000);
    const SendPlan plan = bench.plan({QStringLiteral("Secteurs"), QStringLiteral("Claviers")});
    bench.central.setMisbehaviourAt(3, Misbehaviour::DropConnection);
    QVERIFY(bench.send(plan));
    QCOMPARE(bench.outcomes, (QList<std::pair<Outcome, QString>>{{Outcome::LinkLost, QStringLiteral("Secteurs")}}));
    QCOMPARE(bench.environment.messages, QStringList{message.arg(bench.environment.com)});
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
}

// Stop after the third acknowledgement: nothing more is sent and the send
// is reported as stopped.
void TestSendSequencer::stopMidBlock()
{
    SendBench bench(QStringLiteral("7440"), Carrier::PseudoTerminal);
    const SendPlan plan = bench.plan({QStringLiteral("Entrées")});
    QSignalSpy progress(bench.sequencer.get(), &SendSequencer::progressed);
    QObject::connect(bench.sequencer.get(), &SendSequencer::progressed, bench.sequencer.get(), [&](int position) {
        if (position == 3)
            bench.sequencer->stop();
    });
    QVERIFY(bench.send(plan));
    QCOMPARE(bench.outcomes, (QList<std::pair<Outcome, QString>>{{Outcome::Stopped, QStringLiteral("Entrées")}}));
    QTest::qWait(2 * ShortReplyTimeout);
    QCOMPARE(bench.configurationFrames(), Wire(plan).mid(0, 3));
    QCOMPARE(progress.size(), 3);
    QVERIFY(!bench.link->Timer_txd().isActive());
}

// A value its rule cannot encode refuses the whole send before any link
// opens, naming block, record and field.
void TestSendSequencer::refusedValueSendsNothing()
{
    SendBench bench(QStringLiteral("7410"), Carrier::PseudoTerminal);
    dbase::Table sectors;
    sectors.setDatabaseName(bench.folder);
    sectors.setTableName(QStringLiteral("SECTEUR.DBF"));
    sectors.open();
    sectors.next();
    sectors.edit();
    // A byte below 0x10, which no value byte of a frame may be.
    sectors.fieldByName(QStringLiteral("VAL_SECT")).setAsString(QStringLiteral("\x05"));
    sectors.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("A\x05"));
    sectors.post();
    sectors.close();
    const QStringList chosen{QStringLiteral("Entrées"), QStringLiteral("Secteurs")};
    try {
        bench.plan(chosen);
        QFAIL("the send was not refused");
    } catch (const BlockRefusal &refusal) {
        QCOMPARE(refusal.refusal().block, QStringLiteral("Secteurs"));
        QCOMPARE(refusal.refusal().record, QStringLiteral("SECTEUR 2"));
        QCOMPARE(refusal.refusal().field, QStringLiteral("VAL_SECT"));
    }
    // The check of a site names every value of the record, each once.
    QStringList refused;
    for (const SendRefusal &refusal : FindRefusedValues(bench.bd, bench.folder, bench.sending, bench.lists, chosen))
        refused << refusal.file + ' ' + refusal.record + ' ' + refusal.field + '=' + refusal.value;
    QCOMPARE(refused, (QStringList{"SECTEUR.DBF SECTEUR 2 VAL_SECT=\x05", "SECTEUR.DBF SECTEUR 2 NOM=A\x05"}));
    QVERIFY(bench.central.rawWrites().isEmpty());
    // Every dataset the preparation opened is closed again.
    for (dbase::Dataset *dataset : bench.bd.datasets())
        QVERIFY(!dataset->isActive());
}

void TestSendSequencer::unopenableTableSendsNothing()
{
    SendBench bench(QStringLiteral("7410"), Carrier::PseudoTerminal);
    QVERIFY(QFile::remove(QDir(bench.folder).filePath(QStringLiteral("CLAVIER.DBF"))));
    try {
        bench.plan({QStringLiteral("Secteurs"), QStringLiteral("Claviers")});
        QFAIL("the send was not refused");
    } catch (const SendPlanError &error) {
        QCOMPARE(error.message(), QStringLiteral("Erreur ouverture fichier clavier"));
    }
    for (dbase::Dataset *dataset : bench.bd.datasets())
        QVERIFY(!dataset->isActive());
}

// Chosen without a keypad fitted, the keypads block has no row: it is left
// out and named, and the blocks after it still go.
void TestSendSequencer::blockWithoutRowsIsNamed()
{
    QHash<QString, QString> noKeypad;
    for (int k = 0; k < 8; ++k)
        noKeypad.insert(KeypadField(k), QStringLiteral("N"));
    SendBench bench(QStringLiteral("7410"), Carrier::PseudoTerminal, noKeypad);
    const QStringList blocks{QStringLiteral("Claviers"), QStringLiteral("Paramétres")};
    const SendPlan plan = bench.plan(blocks);
    QCOMPARE(plan.emptyBlocks, QStringList{QStringLiteral("Claviers")});
    QCOMPARE(plan.blocks.size(), 1);
    QVERIFY(bench.send(plan));
    QCOMPARE(bench.outcomes.first().first, Outcome::Completed);
    QCOMPARE(bench.differences({QStringLiteral("Paramétres")}), QStringList());
    QCOMPARE(bench.configurationFrames(), Wire(plan));
}

void TestSendSequencer::stepOrderWhateverTheChoiceOrder()
{
    SendBench bench(QStringLiteral("7440"), Carrier::PseudoTerminal);
    const SendPlan plan =
        bench.plan({QStringLiteral("Initialise centrale"), QStringLiteral("Sorties"), QStringLiteral("Secteurs"),
                    QStringLiteral("Familles"), QStringLiteral("Transmetteur")});
    QStringList order;
    for (const PlannedBlock &block : plan.blocks)
        order << block.block->listName;
    QCOMPARE(order, (QStringList{"Secteurs", "Familles", "Sorties", "Transmetteur", "Initialise centrale"}));
    // Familles: frame A then frame B of each of its nine rows, the gauge at
    // the row once both are acknowledged.
    const PlannedBlock &families = plan.blocks[1];
    QCOMPARE(families.gaugeMaximum, 9);
    QCOMPARE(families.frames.size(), 18);
    QCOMPARE(families.frames[0].progress, 0);
    QCOMPARE(families.frames[1].progress, 1);
    // Transmetteur: its numbered frames, then four tail frames at the maximum.
    const PlannedBlock &transmitter = plan.blocks[3];
    QCOMPARE(transmitter.gaugeMaximum, 16 + 9);
    QCOMPARE(transmitter.frames.size(), 16 + 9 + 4);
    QCOMPARE(transmitter.frames.last().progress, 16 + 9);
    QCOMPARE(plan.blocks.last().frames.first().payload, QByteArray::fromHex("0afe"));
}

// The read-back itself: a table changed after the send no longer matches
// what the central holds, field by field.
void TestSendSequencer::comparisonSeesAChangedField()
{
    SendBench bench(QStringLiteral("7440"), Carrier::PseudoTerminal);
    const QStringList blocks{QStringLiteral("Familles"), QStringLiteral("Interface GSM"),
                             QStringLiteral("Réseaux LAN/WAN")};
    QVERIFY(bench.send(bench.plan(blocks)));
    QCOMPARE(bench.differences(blocks), QStringList());
    const auto change = [&](const QString &file, int row, const QString &column, const QString &value) {
        dbase::Table table;
        table.setDatabaseName(bench.folder);
        table.setTableName(file);
        table.open();
        for (int n = 0; n < row; ++n)
            table.next();
        table.edit();
        table.fieldByName(column).setAsString(value);
        table.post();
    };
    change(QStringLiteral("FAMILLE.DBF"), 2, QStringLiteral("NOM"), QStringLiteral("Gardiens"));
    change(QStringLiteral("SARBONEL.DBF"), 0, QStringLiteral("NUM_TEL"), QStringLiteral("0612345678"));
    change(QStringLiteral("RESEAU.DBF"), 0, QStringLiteral("NOM_DDNS"), QStringLiteral("centrale.example"));
    const QStringList differences = bench.differences(blocks);
    QCOMPARE(differences.size(), 3);
    QVERIFY2(differences[0].startsWith(QStringLiteral("Familles 2 d:")), qPrintable(differences[0]));
    QVERIFY2(differences[1].startsWith(QStringLiteral("Interface GSM -1 n:")), qPrintable(differences[1]));
    QVERIFY2(differences[2].startsWith(QStringLiteral("Réseaux LAN/WAN 3:")), qPrintable(differences[2]));
}

QTEST_GUILESS_MAIN(TestSendSequencer)
#include "test_send_sequencer.moc"
