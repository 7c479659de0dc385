// Reads from the simulated central, which holds what a send of the fixture
// site left in it, over a pseudo-terminal, TCP (plain and enciphered) and a
// modem session, with the faults of the line: a reply is taken only for the
// request it answers, a block is written whole or not at all, and only a
// complete read ends with "Fin de transmission".

#include "platform/dbase/dberror.h"
#include "read_bench.h"
#include "support/program_globals.h"
#include "support/resent_requests.h"
#include "test_builders.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

using namespace read_bench;
using Misbehaviour = SimulatedCentral::Misbehaviour;
using Faults = QList<RequestFault>;
using Tables = QList<QMap<QString, QString>>;

Q_DECLARE_METATYPE(ReadOutcome)

namespace {

const QString Sectors = QStringLiteral("SECTEUR.DBF");
const QString Parameters = QStringLiteral("PARAMETR.DBF");

// The columns the test decoders read, emptied on the site's rows that a
// read fetches.
void EmptyReadColumns(const QString &folder, int modelCode)
{
    Overwrite(folder, Sectors, QStringLiteral("NOM"), QString(), SecteurSelection(modelCode));
    Overwrite(folder, Sectors, QStringLiteral("VAL_SECT"), QString(), SecteurSelection(modelCode));
    Overwrite(folder, Parameters, QStringLiteral("BANNIERE"), QString());
}

// A name and a state of its own for every sector, so that a row written
// with another's values shows.
void VarySectors(const QString &folder)
{
    Overwrite(folder, Sectors, QStringLiteral("NOM"),
              [](int place) { return QStringLiteral("Zone n°%1").arg(place + 1); });
    Overwrite(folder, Sectors, QStringLiteral("VAL_SECT"),
              [](int place) { return place % 2 ? QStringLiteral("N") : QStringLiteral("O"); });
}

// Sector and parameter rows of a small central's site, read back: sectors
// 1-4 are requests 1-4, the parameters request 5.
struct SmallRead {
    ReadBench bench;
    Tables sectors;
    Tables parameters;
    Tables emptiedSectors;

    explicit SmallRead(Carrier carrier, const QString &refCent = QStringLiteral("7410"),
                       int replyTimeout = LinkDelays::ReplyTimeout)
        : bench(refCent, carrier, {}, replyTimeout)
    {
        VarySectors(bench.folder);
        Overwrite(bench.folder, Parameters, QStringLiteral("BANNIERE"), QStringLiteral("VARNELIS Sécu"));
        bench.holdSite({QStringLiteral("Secteurs"), QStringLiteral("Paramétres")});
        sectors = Cells(bench.folder, Sectors);
        parameters = Cells(bench.folder, Parameters);
        EmptyReadColumns(bench.folder, bench.site.modelCode);
        emptiedSectors = Cells(bench.folder, Sectors);
    }

    bool read()
    {
        return bench.read(
            bench.plan({QStringLiteral("Paramétres"), QStringLiteral("Secteurs")}, test_builders::Builders()));
    }
};

QByteArray SectorRequest(int sector)
{
    const char i = char(0x10 + sector - 1);
    return QByteArray("\n\x7A") + i + "d" + "\n\x7A" + i + "v";
}

const QByteArray ParameterRequest = QByteArray("\n\x7C"
                                               "b");

} // namespace

class TestReadSequencer : public QObject {
    Q_OBJECT
private slots:
    void init() { m_globals.emplace(); }
    void cleanup()
    {
        EndModemCall();
        m_globals.reset();
    }
    void readsBack_data();
    void readsBack();
    void faults_data();
    void faults();
    void droppedConnection();
    void stopMidBlock();
    void stopAfterABlocksLastReply();
    void lostSerialLine();
    void blockWithoutRowsIsSkipped_data();
    void blockWithoutRowsIsSkipped();
    void unopenableTableEndsTheRead();
    void valueThatDoesNotFitWritesNothing_data();
    void valueThatDoesNotFitWritesNothing();
    void inputsRewriteTheTransmitterFunctions();
    void slowDiskHoldsNeitherTheReadNorItsEnd_data();
    void slowDiskHoldsNeitherTheReadNorItsEnd();
    void aSaveFailingUnexpectedlyEndsTheRead();
    void endTextNamesTheValuesOutsideTheTables();

private:
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestReadSequencer::readsBack_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QString>("refCent");
    QTest::newRow("pseudo-terminal") << int(Carrier::PseudoTerminal) << QStringLiteral("7410");
    QTest::newRow("TCP") << int(Carrier::Tcp) << QStringLiteral("7440");
    QTest::newRow("enciphered TCP") << int(Carrier::EncipheredTcp) << QStringLiteral("7441");
    QTest::newRow("modem session") << int(Carrier::Modem) << QStringLiteral("7410");
}

// The chosen blocks in step order, each request once, the site's rows as
// the central holds them, and the form told of each step and its progress.
void TestReadSequencer::readsBack()
{
    QFETCH(int, carrier);
    QFETCH(QString, refCent);
    SmallRead small(Carrier(carrier), refCent);
    ReadBench &bench = small.bench;
    QSignalSpy steps(bench.sequencer.get(), &ReadSequencer::stepStarted);
    QSignalSpy progress(bench.sequencer.get(), &ReadSequencer::progressed);

    QVERIFY(small.read());
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::Completed);
    QCOMPARE(result.written, (QStringList{"Secteurs", "Paramétres"}));
    QCOMPARE(ReadEndText(result), QStringLiteral("Fin de transmission"));
    QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
    QCOMPARE(Cells(bench.folder, Parameters), small.parameters);

    const int sectors = LimitsOfModel(bench.site.modelCode).sectors;
    QList<QByteArray> expected;
    for (int n = 1; n <= sectors; ++n)
        expected << SectorRequest(n);
    expected << ParameterRequest;
    QCOMPARE(bench.requests(), expected);
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps[0][0].value<ReadStep>().progressLabel, QStringLiteral("Transfert des secteurs."));
    QCOMPARE(steps[0][1].toInt(), sectors);
    QCOMPARE(steps[1][0].value<ReadStep>().progressLabel, QStringLiteral("Transfert des paramétres."));
    QCOMPARE(progress.size(), sectors + 1);
    QCOMPARE(progress[sectors - 1][0].toInt(), sectors);
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
}

void TestReadSequencer::faults_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<int>("replyTimeout");
    QTest::addColumn<int>("replyDelay");
    QTest::addColumn<ReadOutcome>("outcome");
    QTest::addColumn<QList<int>>("sent"); // the requests the central received, by sector (5: parameters)
    using M = Misbehaviour;
    const ReadOutcome completed = ReadOutcome::Completed;
    // The time-out is shortened where a row waits one out (no reply, or none
    // that answers the request); a damaged reply goes again after the pause.
    const int shortTimeout = ShortReplyTimeout;
    const int programTimeout = LinkDelays::ReplyTimeout;
    QTest::newRow("dropped reply resent unchanged")
        << Faults{{2, 1, M::Silence}} << shortTimeout << 0 << completed << QList<int>{1, 2, 2, 3, 4, 5};
    QTest::newRow("three drops") << Faults{{2, 1, M::Silence}, {2, 2, M::Silence}, {2, 3, M::Silence}} << shortTimeout
                                 << 0 << ReadOutcome::Failed << QList<int>{1, 2, 2, 2};
    QTest::newRow("request lost on the line")
        << Faults{{3, 1, M::DropFrame}} << shortTimeout << 0 << completed << QList<int>{1, 2, 3, 3, 4, 5};
    QTest::newRow("bad check byte") << Faults{{2, 1, M::BadCheckByte}} << programTimeout << 0 << completed
                                    << QList<int>{1, 2, 2, 3, 4, 5};
    QTest::newRow("wrong address") << Faults{{2, 1, M::WrongAddress}} << programTimeout << 0 << completed
                                   << QList<int>{1, 2, 2, 3, 4, 5};
    QTest::newRow("split in two writes") << Faults{{2, 1, M::SplitWrites}} << programTimeout << 0 << completed
                                         << QList<int>{1, 2, 3, 4, 5};
    // Past the time-out the request goes again; the late reply is taken for
    // it, and the resend's reply, coming during the next request, is not.
    QTest::newRow("late") << Faults{{2, 1, M::LateReply}} << shortTimeout << shortTimeout * 3 / 2 << completed
                          << QList<int>{1, 2, 2, 3, 4, 5};
    QTest::newRow("late, then the next reply lost")
        << Faults{{2, 1, M::LateReply}, {3, 1, M::Silence}} << shortTimeout << shortTimeout * 3 / 2 << completed
        << QList<int>{1, 2, 2, 3, 3, 4, 5};
    QTest::newRow("duplicate reply") << Faults{{2, 1, M::DuplicateReply}} << programTimeout << shortTimeout / 2
                                     << completed << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("stale: the previous record's reply")
        << Faults{{3, 1, M::PreviousReply}} << shortTimeout << 0 << completed << QList<int>{1, 2, 3, 3, 4, 5};
    QTest::newRow("stale three times") << Faults{{3, 1, M::PreviousReply},
                                                 {3, 2, M::PreviousReply},
                                                 {3, 3, M::PreviousReply}}
                                       << shortTimeout << 0 << ReadOutcome::Failed << QList<int>{1, 2, 3, 3, 3};
    QTest::newRow("another record's items")
        << Faults{{2, 1, M::OtherRecord}} << shortTimeout << 0 << completed << QList<int>{1, 2, 2, 3, 4, 5};
    QTest::newRow("another command's items")
        << Faults{{5, 1, M::ForeignItems}} << shortTimeout << 0 << completed << QList<int>{1, 2, 3, 4, 5, 5};
    QTest::newRow("malformed items") << Faults{{1, 1, M::TruncatedItems}} << programTimeout << 0 << completed
                                     << QList<int>{1, 1, 2, 3, 4, 5};
    QTest::newRow("malformed three times")
        << Faults{{2, 1, M::TruncatedItems}, {2, 2, M::TruncatedItems}, {2, 3, M::TruncatedItems}} << programTimeout
        << 0 << ReadOutcome::Failed << QList<int>{1, 2, 2, 2};
}

// Whatever the line does, no row gets another record's values, the block
// being read is written whole or not at all, and a failure names its step
// and record, never "Fin de transmission".
void TestReadSequencer::faults()
{
    QFETCH(Faults, faults);
    QFETCH(int, replyTimeout);
    QFETCH(int, replyDelay);
    QFETCH(ReadOutcome, outcome);
    QFETCH(QList<int>, sent);
    SmallRead small(Carrier::PseudoTerminal, QStringLiteral("7410"), replyTimeout);
    ReadBench &bench = small.bench;
    PlaceFaults(bench.central, faults, SentAgainUnchanged);
    bench.central.setReplyDelayMs(replyDelay);

    QVERIFY(small.read());
    // Nothing goes after the end, late replies or not.
    QVERIFY(!bench.link->Timer_txd().isActive());
    QTest::qWait(replyDelay + 2 * ShortReplyTimeout);
    QCOMPARE(bench.results.size(), 1);
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, outcome);
    QList<QByteArray> expected;
    for (int n : sent)
        expected << (n == 5 ? ParameterRequest : SectorRequest(n));
    // A shortened time-out may pass before a reply that came in time has
    // been read; a reply the central sends on a timer of its own (late, or
    // a copy) may come, on a busy machine, in the same read as the reply
    // to a later request, and the program keeps the read's last frame and
    // asks again after its time-out. Either adds a resend.
    const bool busyMachineMayResend = replyTimeout < LinkDelays::ReplyTimeout || replyDelay > 0;
    const QList<QByteArray> requests = bench.requests();
    QCOMPARE(busyMachineMayResend ? WithoutExtraResends(requests, expected, SentAgainUnchanged) : requests, expected);
    const QString text = ReadEndText(result);
    if (outcome == ReadOutcome::Completed) {
        QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
        QCOMPARE(Cells(bench.folder, Parameters), small.parameters);
        QCOMPARE(text, QStringLiteral("Fin de transmission"));
        return;
    }
    QVERIFY2(!text.contains(QStringLiteral("Fin de transmission")), qPrintable(text));
    const bool inSectors = sent.last() != 5;
    const QString block = inSectors ? QStringLiteral("Secteurs") : QStringLiteral("Paramétres");
    QCOMPARE(result.block, block);
    QVERIFY2(text.startsWith(QStringLiteral("Erreur transfert ") + block), qPrintable(text));
    QCOMPARE(result.record, inSectors ? QStringLiteral("SECTEUR %1").arg(sent.last()) : QString());
    if (inSectors) {
        QCOMPARE(result.written, QStringList());
        QCOMPARE(Cells(bench.folder, Sectors), small.emptiedSectors);
    } else {
        QCOMPARE(result.written, QStringList{QStringLiteral("Secteurs")});
        QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
    }
    QCOMPARE(Cells(bench.folder, Parameters).first().value(QStringLiteral("BANNIERE")), QString());
}

// The central closes the connection in the middle of the sectors: the read
// ends on the lost link naming the block, whose table stays as it was.
void TestReadSequencer::droppedConnection()
{
    SmallRead small(Carrier::Tcp);
    ReadBench &bench = small.bench;
    bench.central.setMisbehaviourAt(3, Misbehaviour::DropConnection);
    QVERIFY(small.read());
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::LinkLost);
    QCOMPARE(result.block, QStringLiteral("Secteurs"));
    QCOMPARE(bench.environment.messages, QStringList{QStringLiteral("Erreur TCP/IP|Erreur connexion centrale")});
    QCOMPARE(Cells(bench.folder, Sectors), small.emptiedSectors);
    QVERIFY(!ReadEndText(result).contains(QStringLiteral("Fin de transmission")));
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
}

// Stop after the third sector: nothing more is sent and the sectors stay
// as they were.
void TestReadSequencer::stopMidBlock()
{
    SmallRead small(Carrier::PseudoTerminal);
    ReadBench &bench = small.bench;
    QObject::connect(bench.sequencer.get(), &ReadSequencer::progressed, bench.sequencer.get(), [&](int position) {
        if (position == 3)
            bench.sequencer->stop();
    });
    QVERIFY(small.read());
    QCOMPARE(bench.results.first().outcome, ReadOutcome::Stopped);
    QCOMPARE(bench.results.first().block, QStringLiteral("Secteurs"));
    QTest::qWait(2 * ShortReplyTimeout);
    QCOMPARE(bench.requests().size(), 3);
    QCOMPARE(Cells(bench.folder, Sectors), small.emptiedSectors);
    QVERIFY(!bench.link->Timer_txd().isActive());
}

// Stop in the pause after the sectors' last reply: the sectors are written
// by then, and named as written; the parameters, not read, as left as they
// were.
void TestReadSequencer::stopAfterABlocksLastReply()
{
    SmallRead small(Carrier::Tcp);
    ReadBench &bench = small.bench;
    bench.link->setSocketReadTxd(ShortReplyTimeout / 2);
    // Queued: the user's Stop comes from the event loop, after the reply
    // has been taken.
    QObject::connect(
        bench.sequencer.get(), &ReadSequencer::progressed, bench.sequencer.get(),
        [&](int position) {
            if (position == 4)
                bench.sequencer->stop();
        },
        Qt::QueuedConnection);
    QVERIFY(small.read());
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::Stopped);
    QCOMPARE(result.block, QString());
    QCOMPARE(result.written, QStringList{QStringLiteral("Secteurs")});
    QCOMPARE(bench.requests().size(), 4);
    QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
    QCOMPARE(ReadEndText(result), QStringLiteral("Transmission arrêtée.\n\nNon lu, laissé tel quel : Paramétres."
                                                 "\n\nLus et enregistrés : Secteurs."));
}

// The serial line goes dead in the middle of the parameters: the sectors
// read before it are written, the parameters are not, and the read ends at
// once as a lost link.
void TestReadSequencer::lostSerialLine()
{
    SmallRead small(Carrier::PseudoTerminal);
    ReadBench &bench = small.bench;
    QObject::connect(bench.sequencer.get(), &ReadSequencer::stepStarted, &bench.central,
                     [&](const ReadStep &step) {
                         if (step.block->listName == QStringLiteral("Paramétres"))
                             bench.central.dropConnection();
                     });
    QVERIFY(small.read());
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::LinkLost);
    QCOMPARE(result.block, QStringLiteral("Paramétres"));
    QCOMPARE(result.written, QStringList{QStringLiteral("Secteurs")});
    QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
    QCOMPARE(Cells(bench.folder, Parameters).first().value(QStringLiteral("BANNIERE")), QString());
}

// A chosen block without a row to read is skipped, and the block after it
// is still read. One whose table has no row is named; one of equipment the
// site has not fitted (no keypad) is passed over without a word.
void TestReadSequencer::blockWithoutRowsIsSkipped_data()
{
    QTest::addColumn<bool>("keypadsFitted");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QString>("endText");
    QTest::newRow("no keypad fitted") << false << QStringList{} << QStringLiteral("Fin de transmission");
    QTest::newRow("keypads fitted, no row for them")
        << true << QStringList{QStringLiteral("Claviers")}
        << QStringLiteral("Fin de transmission\n\nNon lu, aucun enregistrement : Claviers.");
}

void TestReadSequencer::blockWithoutRowsIsSkipped()
{
    QFETCH(bool, keypadsFitted);
    QFETCH(QStringList, skipped);
    QFETCH(QString, endText);
    QHash<QString, QString> keypads;
    for (int k = 0; k < 8; ++k)
        keypads.insert(KeypadField(k), keypadsFitted ? QStringLiteral("O") : QStringLiteral("N"));
    ReadBench bench(QStringLiteral("7410"), Carrier::PseudoTerminal, keypads);
    // No row of the keypads' table is one of the keypads fitted.
    Overwrite(bench.folder, QStringLiteral("CLAVIER.DBF"), QStringLiteral("CLAV"), QStringLiteral("9"));
    bench.holdSite({QStringLiteral("Paramétres")});
    const Tables parameters = Cells(bench.folder, Parameters);
    EmptyReadColumns(bench.folder, bench.site.modelCode);
    QVERIFY(
        bench.read(bench.plan({QStringLiteral("Claviers"), QStringLiteral("Paramétres")}, test_builders::Builders())));
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::Completed);
    QCOMPARE(result.skipped, skipped);
    QCOMPARE(result.written, QStringList{QStringLiteral("Paramétres")});
    QCOMPARE(Cells(bench.folder, Parameters), parameters);
    QCOMPARE(ReadEndText(result), endText);
}

// A table that cannot be read ends the read with the step's message; the
// blocks before it stay written.
void TestReadSequencer::unopenableTableEndsTheRead()
{
    SmallRead small(Carrier::PseudoTerminal);
    ReadBench &bench = small.bench;
    QVERIFY(QFile::remove(QDir(bench.folder).filePath(Parameters)));
    QVERIFY(small.read());
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::OpenFailed);
    QCOMPARE(result.block, QStringLiteral("Paramétres"));
    QCOMPARE(result.written, QStringList{QStringLiteral("Secteurs")});
    QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
    const QString text = ReadEndText(result);
    QVERIFY2(text.startsWith(QStringLiteral("Erreur ouverture fichier paramétres")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Lus et enregistrés : Secteurs.")));
    QVERIFY(!text.contains(QStringLiteral("Fin de transmission")));
}

void TestReadSequencer::valueThatDoesNotFitWritesNothing_data()
{
    QTest::addColumn<Carrier>("carrier");
    QTest::newRow("pseudo-terminal") << Carrier::PseudoTerminal;
    QTest::newRow("TCP") << Carrier::Tcp;
}

// A value wider than its column refuses the whole block: none of its rows
// is written, and the read ends saying why. The block is written as its last
// reply is taken in, so the read ends from within the carrier's reception.
void TestReadSequencer::valueThatDoesNotFitWritesNothing()
{
    QFETCH(Carrier, carrier);
    SmallRead small(carrier);
    ReadBench &bench = small.bench;
    ReadBuilders builders = test_builders::Builders();
    const ReadRequestBuilder sectors = builders.value(BlockStep::Secteurs);
    builders.insert(BlockStep::Secteurs, [sectors](const ReadingSite &site, const ReadTables &tables) {
        QList<ReadRequest> requests = sectors(site, tables);
        const auto decode = requests[2].decode;
        requests[2].decode = [decode](const ReplyItems &items, ReadTables &tables) {
            const auto refusal = decode(items, tables);
            tables[Sectors].rows[2][QStringLiteral("NOM")] = QStringLiteral("Un nom bien trop long");
            return refusal;
        };
        return requests;
    });
    QVERIFY(bench.read(bench.plan({QStringLiteral("Secteurs"), QStringLiteral("Paramétres")}, builders)));
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::WriteFailed);
    QCOMPARE(result.block, QStringLiteral("Secteurs"));
    QVERIFY2(result.reason.startsWith(QStringLiteral("SECTEUR.DBF, ligne 3, Nom : ")), qPrintable(result.reason));
    QCOMPARE(Cells(bench.folder, Sectors), small.emptiedSectors);
    QCOMPARE(bench.requests().size(), 4);
}

// Once the inputs are written, each transmitter input's function follows
// the input's main sector and function, in the same change.
void TestReadSequencer::inputsRewriteTheTransmitterFunctions()
{
    ReadBench bench(QStringLiteral("7440"), Carrier::PseudoTerminal);
    bench.holdSite({QStringLiteral("Entrées")});
    const Tables inputs = Cells(bench.folder, QStringLiteral("ENTREE.DBF"));
    Overwrite(bench.folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("DESCRIPTIF"), QStringLiteral("?"));
    Overwrite(bench.folder, QStringLiteral("COD_ENT.DBF"), QStringLiteral("FONCTION"), QStringLiteral("?"));
    int rewrites = 0;
    dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep step) {
        rewrites += step == dbase::DbfFile::SaveStep::TableCommitted;
    });
    const auto observer = qScopeGuard([] { dbase::DbfFile::setSaveObserver({}); });
    QVERIFY(bench.read(bench.plan({QStringLiteral("Entrées")}, test_builders::Builders())));
    QCOMPARE(bench.results.first().outcome, ReadOutcome::Completed);
    QCOMPARE(Cells(bench.folder, QStringLiteral("ENTREE.DBF")), inputs);
    QCOMPARE(rewrites, 2); // ENTREE.DBF and COD_ENT.DBF, once each
    const Tables codes = Cells(bench.folder, QStringLiteral("COD_ENT.DBF"));
    QCOMPARE(codes.size(), inputs.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString expected = (QStringLiteral("S") + inputs[i].value(QStringLiteral("SP")) +
                                  inputs[i].value(QStringLiteral("FONCTION")).mid(2))
                                     .left(16);
        QCOMPARE(codes[i].value(QStringLiteral("FONCTION")), expected);
    }
}

void TestReadSequencer::slowDiskHoldsNeitherTheReadNorItsEnd_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("saved late") << false;
    QTest::newRow("failing late") << true;
}

// The sectors' save held up on the disk until the parameters have been
// read: the parameters' request does not wait for it, the sectors are not
// named as written (the read not ended) before they are on disk, and a save
// that then fails ends the read naming the block, with nothing read after it
// written.
void TestReadSequencer::slowDiskHoldsNeitherTheReadNorItsEnd()
{
    QFETCH(bool, fails);
    QSemaphore disk;
    SmallRead small(Carrier::PseudoTerminal);
    ReadBench &bench = small.bench;
    const QString failure = QStringLiteral("Écriture impossible : SECTEUR.DBF (disque plein)");
    dbase::DbfFile::setSaveObserver([&](const QString &path, dbase::DbfFile::SaveStep step) {
        if (!path.endsWith(Sectors) || step != dbase::DbfFile::SaveStep::TableStaged)
            return;
        disk.tryAcquire(1, Patience);
        if (fails)
            throw dbase::DbError(dbase::DbError::Kind::FileUnreadable, failure);
    });
    const auto release = qScopeGuard([&] {
        disk.release();
        dbase::DbfFile::setSaveObserver({});
    });
    Tables sectorsWhenParametersStarted;
    bool endedBeforeTheDisk = false;
    QObject::connect(bench.sequencer.get(), &ReadSequencer::stepStarted, bench.sequencer.get(),
                     [&](const ReadStep &step) {
                         if (step.block->listName == QStringLiteral("Paramétres"))
                             sectorsWhenParametersStarted = Cells(bench.folder, Sectors);
                     });
    // The parameters' reply is the last: the read would end at the next tick.
    QObject::connect(bench.sequencer.get(), &ReadSequencer::progressed, bench.sequencer.get(), [&] {
        if (sectorsWhenParametersStarted.isEmpty())
            return;
        QTimer::singleShot(2 * ShortReplyTimeout, bench.sequencer.get(), [&] {
            endedBeforeTheDisk = !bench.results.isEmpty();
            disk.release();
        });
    });

    QVERIFY(small.read());
    QVERIFY(!endedBeforeTheDisk);
    QCOMPARE(sectorsWhenParametersStarted, small.emptiedSectors);
    QCOMPARE(bench.requests().size(), 5);
    const ReadResult &result = bench.results.first();
    if (!fails) {
        QCOMPARE(result.outcome, ReadOutcome::Completed);
        QCOMPARE(result.written, (QStringList{"Secteurs", "Paramétres"}));
        QCOMPARE(Cells(bench.folder, Sectors), small.sectors);
        QCOMPARE(Cells(bench.folder, Parameters), small.parameters);
        return;
    }
    QCOMPARE(result.outcome, ReadOutcome::WriteFailed);
    QCOMPARE(result.block, QStringLiteral("Secteurs"));
    QCOMPARE(result.written, QStringList());
    const QString text = ReadEndText(result);
    QVERIFY2(text.startsWith(failure) && !text.contains(QStringLiteral("Fin de transmission")), qPrintable(text));
    QCOMPARE(Cells(bench.folder, Sectors), small.emptiedSectors);
    QCOMPARE(Cells(bench.folder, Parameters).first().value(QStringLiteral("BANNIERE")), QString());
}

// A save that fails with something other than the program's own errors
// (out of memory) ends the read as any failed save does, naming the block.
void TestReadSequencer::aSaveFailingUnexpectedlyEndsTheRead()
{
    SmallRead small(Carrier::PseudoTerminal);
    ReadBench &bench = small.bench;
    dbase::DbfFile::setSaveObserver([](const QString &path, dbase::DbfFile::SaveStep step) {
        if (path.endsWith(Sectors) && step == dbase::DbfFile::SaveStep::TableStaged)
            throw std::bad_alloc();
    });
    const auto observer = qScopeGuard([] { dbase::DbfFile::setSaveObserver({}); });
    QVERIFY(small.read());
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::WriteFailed);
    QCOMPARE(result.block, QStringLiteral("Secteurs"));
    QCOMPARE(result.written, QStringList());
    QCOMPARE(ReadEndText(result), QStringLiteral("Secteurs : erreur inattendue à l'enregistrement.\n\n"
                                                 "Non lu, laissé tel quel : Secteurs, Paramétres.\n\n"
                                                 "Lus et enregistrés : aucun."));
    QCOMPARE(Cells(bench.folder, Sectors), small.emptiedSectors);
    QVERIFY(!bench.sequencer->running());
}

// Each value outside the program's tables or ranges, named under what the
// read made of it, block by block.
void TestReadSequencer::endTextNamesTheValuesOutsideTheTables()
{
    ReadResult result;
    const auto value = [](ReadValue::Kind kind, const char *block, const char *file, const char *column,
                          const char *record, const QByteArray &received, const QString &stored = {},
                          const QByteArray &sentBack = {}) {
        return ReadValue{kind, file, column, record, received, stored, sentBack, block};
    };
    using Kind = ReadValue::Kind;
    result.values = {
        value(Kind::Kept, "Secteurs", "SECTEUR.DBF", "TEMPO_ENT", "SECTEUR 2", "\x0e", "-1"),
        value(Kind::Kept, "Secteurs", "SECTEUR.DBF", "C4", "SECTEUR 2", "\x14", "#14"),
        value(Kind::NotKept, "Entrées", "ENTREE.DBF", "ZS", "013", "\x74"),
        value(Kind::Changed, "Sorties", "SORTIE.DBF", "C1", "001", "M", "M", "\x11"),
        value(Kind::Kept, "Sorties", "SORTIE.DBF", "C2", "002", "\x05", "\x05"),
        value(Kind::Kept, "Familles", "FAMILLE.DBF", "J2", "Famille 4", "\x08", "#08"),
        value(Kind::Refused, "Badges", "BADG_100.DBF", "EXPIRE", "001", "310224"),
        value(Kind::Refused, "Imprimante", "IMPRIME.DBF", "INTERLIG", "", "0"),
    };
    QCOMPARE(ReadEndText(result),
             QStringLiteral("Fin de transmission\n\n"
                            "Valeurs hors des tables du programme, gardées telles quelles :\n"
                            "Secteurs, Temporisation de 1..240s, Entrée (SECTEUR 2) : «\u00A0-1\u00A0»\n"
                            "Secteurs, Condition par Secteur, C4 (SECTEUR 2) : «\u00A0#14\u00A0»\n"
                            "Sorties, Condition par Secteur, C2 (002) : «\u00A0<0x05>\u00A0»\n"
                            "Familles, Restrictions horaires, Jours. du pas 2 (Famille 4) : «\u00A0#08\u00A0»\n\n"
                            "Valeurs gardées mais renvoyées autrement à la centrale :\n"
                            "Sorties, Condition par Secteur, C1 (001) : reçu 0x4D, renvoyé 0x11\n\n"
                            "Valeurs que leur colonne ne peut pas garder, laissées telles quelles :\n"
                            "Entrées, Zone surveillance (013) : reçu 0x74\n\n"
                            "Valeurs refusées, laissées telles quelles :\n"
                            "Badges, Expire le (001) : reçu 0x33 0x31 0x30 0x32 0x32 0x34\n"
                            "Imprimante, Interligne : reçu 0x30"));

    // A central full of such values: the box names the first ones and
    // counts the others, so that it stays within the screen.
    result.values.clear();
    for (int n = 1; n <= 10; ++n)
        result.values << value(Kind::Kept, "Entrées", "ENTREE.DBF", "FONCTION",
                               qPrintable(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))), "\x24", "#24");
    const QStringList lines = ReadEndText(result).split('\n');
    QCOMPARE(lines.size(), 3 + 8 + 1);
    QCOMPARE(lines[3], QStringLiteral("Entrées, Fonctions (001) : «\u00A0#24\u00A0»"));
    QCOMPARE(lines.last(), QStringLiteral("et 2 autres valeurs."));
}

QTEST_GUILESS_MAIN(TestReadSequencer)
#include "test_read_sequencer.moc"
