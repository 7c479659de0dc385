// The sending form: the blocks it offers, its states, and whole sends
// through it to the simulated central, as the installer drives it.
#include "sim/simulated_central.h"
#include "support/central_settings.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modem_call.h"

#include "link/link_delays.h"
#include "link/link_globals.h"
#include "platform/ui/list_chooser.h"
#include "transfer/send/form_pc_cent.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// A value stored in a row of a table, rows numbered from 1.
struct StoredCell {
    int row;
    QString column;
    QString value;
};
using StoredCells = QList<StoredCell>;
Q_DECLARE_METATYPE(StoredCells)

namespace {

constexpr int Patience = 60000;
const QStringList Ten{"Secteurs", "Codes",    "Familles",   "M.E.S automatique", "Entrées",
                      "Sorties",  "Claviers", "Paramétres", "Transmetteur",      "Imprimante"};

QHash<QString, QString> Equipment(bool keypads, bool readers)
{
    QHash<QString, QString> values = DetectionSite::AllModules();
    for (int k = 0; k < 8; ++k) {
        values.insert(QStringLiteral("CL_ADR0%1").arg(k), keypads && k < 2 ? "O" : "N");
        values.insert(QStringLiteral("LP_ADR0%1").arg(k), readers && k < 2 ? "O" : "N");
    }
    values.insert(QStringLiteral("CODE_DIST"), QStringLiteral("123456"));
    return values;
}

// The configuration frames the central took, in order, each once: a frame
// sent again because its acknowledgement was late is the same frame, and a
// busy machine may well make the program resend one.
QList<QByteArray> FramesTaken(const SimulatedCentral &central)
{
    QList<QByteArray> frames;
    for (const QByteArray &frame : central.receivedFrames())
        if (!frame.mid(4).startsWith("\n\xFF") && (frames.isEmpty() || frames.last() != frame))
            frames << frame;
    return frames;
}

// The form over an open site, its link to the simulated central on a
// pseudo-terminal. The session waits for the central as long as the program
// does; only the pause before a reply is read is shortened.
struct FormBench {
    DetectionSite site;
    SimulatedCentral central;
    FakeLinkEnvironment environment;
    MessageRecorder messages;
    std::unique_ptr<TForm_PC_Cent> form;

    FormBench(const QString &refCent, const QString &version, const QHash<QString, QString> &values,
              bool overTheCentralsLine = true, int replyTimeout = LinkDelays::ReplyTimeout)
        : site(refCent, version, values)
    {
        if (overTheCentralsLine)
            ListenForTheProgram(central, environment);
        SessionProfile profile = SessionProfiles::Sending();
        profile.serialReplyTimeoutMs = profile.socketReplyTimeoutMs = replyTimeout;
        profile.serialReadTxdMs = profile.socketReadTxdMs = 2;
        TForm_PC_Cent::Profile = profile;
        form = std::make_unique<TForm_PC_Cent>(nullptr, environment);
        ShowForm(*form);
    }
    ~FormBench()
    {
        TForm_PC_Cent::Profile = SessionProfiles::Sending();
        if (form)
            form->reject();
    }

    void choose(const QStringList &names)
    {
        form->SrcList->clearSelection();
        for (const QString &name : names)
            form->SrcList->findItems(name, Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(Child<QToolButton>(*form, "IncludeBtn"), Qt::LeftButton);
    }

    // Clicks Connexion and waits until the send has ended.
    bool connectAndWait()
    {
        QEventLoop loop;
        QObject::connect(&form->sequencer(), &SendSequencer::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        QTest::mouseClick(form->Button_connect, Qt::LeftButton);
        if (form->link().state() != SessionLink::State::Idle)
            loop.exec();
        return form->link().state() == SessionLink::State::Idle;
    }
};

} // namespace

class TestFormPcCent : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EndModemCall(); }
    void offeredBlocks_data();
    void offeredBlocks();
    void formOffersTheSitesBlocks();
    void connectFollowsTheChosenList();
    void completeSend();
    void blockIsShownOnceItsFirstFrameHasGone();
    void escapeWaitsForTheEnd();
    void failedSendNamesItsBlock();
    void lostPortEndsTheSession();
    void stopIsReportedAsStopped();
    void refusedValueOpensNoLink_data();
    void refusedValueOpensNoLink();
    void modemSession();
};

void TestFormPcCent::offeredBlocks_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("modem");
    QTest::addColumn<bool>("lanInitialise");
    QTest::addColumn<bool>("keypads");
    QTest::addColumn<bool>("readers");
    QTest::addColumn<QStringList>("expected");
    const QStringList gsm{"Interface GSM"};
    const QStringList access{"Badges", "Lecteur Prox.", "Zones vidéo"};
    QTest::newRow("103, modem") << "103/xxx" << 1 << true << false << true << true << Ten;
    QTest::newRow("103 without keypad") << "103/xxx" << 1 << false << false << false << true
                                        << QStringList{"Secteurs",          "Codes",        "Familles",
                                                       "M.E.S automatique", "Entrées",      "Sorties",
                                                       "Paramétres",        "Transmetteur", "Imprimante"};
    QTest::newRow("103 over LAN W") << "103/xxx" << 1 << false << true << true << true
                                    << Ten + QStringList{"Initialise centrale"};
    QTest::newRow("204") << "204/xxx" << 2 << false << false << true << true << Ten + QStringList{"Belcastrone"} + gsm;
    QTest::newRow("205") << "205/xxx" << 3 << false << false << true << true
                         << Ten + QStringList{"Belcastrone"} + gsm + access;
    QTest::newRow("206, modem and LAN W: offered once")
        << "206/xxx" << 3 << true << true << true << true
        << Ten + QStringList{"Belcastrone", "Initialise centrale"} + gsm + access + QStringList{"Réseaux LAN/WAN"};
    QTest::newRow("305, model 4") << "305/xxx" << 4 << false << false << true << false
                                  << QStringList{"Secteurs",      "Codes",      "Familles",   "Entrées",
                                                 "Sorties",       "Claviers",   "Paramétres", "Transmetteur",
                                                 "Interface GSM", "Zones vidéo"};
    QTest::newRow("305, model 3") << "305/xxx" << 3 << false << false << true << true
                                  << Ten + QStringList{"Belcastrone"};
    QTest::newRow("307, model 4") << "307/xxx" << 4 << false << false << true << false
                                  << QStringList{"Secteurs",      "Codes",       "Familles",        "Entrées",
                                                 "Sorties",       "Claviers",    "Paramétres",      "Transmetteur",
                                                 "Interface GSM", "Zones vidéo", "Réseaux LAN/WAN", "Automate",
                                                 "Horloges"};
    QTest::newRow("307, model 6 without reader")
        << "307/xxx" << 6 << false << false << true << false
        << Ten + QStringList{"Belcastrone",     "Interface GSM", "Badges",  "Zones vidéo",
                             "Réseaux LAN/WAN", "Automate",      "Horloges"};
}

void TestFormPcCent::offeredBlocks()
{
    QFETCH(QString, version);
    QFETCH(int, model);
    QFETCH(bool, modem);
    QFETCH(bool, lanInitialise);
    QFETCH(bool, keypads);
    QFETCH(bool, readers);
    QFETCH(QStringList, expected);
    const SelectionLists lists{"(0)", "(100)", keypads ? "(0)" : "()", readers ? "(1)" : "()"};
    QCOMPARE(OfferedSendBlocks({version, model, lists, modem, lanInitialise}), expected);
}

// The form lists what the open site's central takes; a modem session
// shows " A distance".
void TestFormPcCent::formOffersTheSitesBlocks()
{
    FormBench bench("7440", "307/xxx", Equipment(true, false));
    const QStringList expected = Ten + QStringList{"Belcastrone",     "Interface GSM", "Badges",  "Zones vidéo",
                                                   "Réseaux LAN/WAN", "Automate",      "Horloges"};
    QCOMPARE(bench.form->Chooser->offered(), expected);
    QVERIFY(bench.form->Chooser->chosen().isEmpty());
    QVERIFY(bench.form->Radio_local->isChecked());
    QVERIFY(!bench.form->Radio_connexion->isEnabled());
    QVERIFY(!bench.form->SpeedButton_IP->isEnabled());
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion"));
}

void TestFormPcCent::connectFollowsTheChosenList()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    QVERIFY(!bench.form->Button_connect->isEnabled());
    bench.choose({"Sorties", "Secteurs"});
    // Several names arrive in reverse order; the send follows the step order.
    QCOMPARE(bench.form->Chooser->chosen(), (QStringList{"Sorties", "Secteurs"}));
    QVERIFY(bench.form->Button_connect->isEnabled());
    QTest::mouseClick(Child<QToolButton>(*bench.form, "ExAllBtn"), Qt::LeftButton);
    QVERIFY(!bench.form->Button_connect->isEnabled());
}

// Sectors, keypads and the outputs of a small central, sent through the
// form: the block being sent is selected and the gauge moves; the end is
// "Fin de transmission" and the form is idle again, ready for another send.
void TestFormPcCent::completeSend()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    bench.choose({"Secteurs", "Sorties", "Claviers"});
    QList<int> gauge;
    QStringList selected;
    // The end box is shown over the finished session; the form goes idle
    // once it is closed.
    QStringList behindTheBox;
    bench.messages.whileShown = [&](const ui::Message &) {
        behindTheBox << bench.form->Label_progression->text() << bench.form->Button_connect->text();
        behindTheBox << QString::number(bench.form->CancelBtn->isEnabled());
    };
    QObject::connect(&bench.form->sequencer(), &SendSequencer::progressed, bench.form.get(), [&](int) {
        gauge << bench.form->Gauge_progression->value();
        selected << bench.form->DstList->currentItem()->text();
        QVERIFY(!bench.form->CancelBtn->isEnabled());
        QVERIFY(bench.form->Button_connect->isEnabled());
        QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Stop"));
        const QString folder = qEnvironmentVariable("VARNELIS_SCREENSHOTS");
        if (!folder.isEmpty() && bench.form->Gauge_progression->value() == 30)
            bench.form->grab().save(folder + QStringLiteral("/form_pc_cent_sending.png"));
    });
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Fin de transmission"});
    QCOMPARE(bench.messages.messages.first().kind, ui::MessageKind::Information);
    QCOMPARE(behindTheBox, (QStringList{"Transfert des claviers.", "&Stop", "0"}));
    bench.messages.whileShown = nullptr;
    // One move per acknowledged frame: 4 sectors, the outputs, 2 keypads.
    const QList<QByteArray> taken = FramesTaken(bench.central);
    const int frames = int(taken.size());
    QCOMPARE(gauge.size(), frames);
    QVERIFY(frames > 4 + 6 + 2);
    QCOMPARE(gauge.mid(0, 5), (QList<int>{1, 2, 3, 4, 1}));
    QCOMPARE(gauge.mid(frames - 2), (QList<int>{1, 2}));
    QCOMPARE(selected.first(), QStringLiteral("Secteurs"));
    QCOMPARE(selected[4], QStringLiteral("Sorties"));
    QCOMPARE(selected.last(), QStringLiteral("Claviers"));
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion."));
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
    QVERIFY(bench.form->Button_connect->isEnabled());
    QVERIFY(bench.form->CancelBtn->isEnabled());
    QCOMPARE(bench.form->Gauge_progression->value(), 0);

    // The port stayed open: a second Connexion sends again.
    bench.messages.clear();
    bench.central.clearRecords();
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Fin de transmission"});
    QCOMPARE(FramesTaken(bench.central), taken);
}

// Each block is shown (selected in the list) once its first frame is on
// the line, never before: the form's drawing does not hold the frame up.
void TestFormPcCent::blockIsShownOnceItsFirstFrameHasGone()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    bench.choose({"Secteurs", "Claviers"});
    QStringList shown;
    QObject::connect(bench.form->DstList, &QListWidget::itemSelectionChanged, bench.form.get(), [&] {
        const QList<QListWidgetItem *> selected = bench.form->DstList->selectedItems();
        if (bench.form->sequencer().running() && !selected.isEmpty())
            shown << selected.first()->text() +
                         (bench.central.waitForBytes(5000) ? QStringLiteral(", frame gone")
                                                           : QStringLiteral(", frame not sent"));
    });
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Fin de transmission"});
    QCOMPARE(shown, (QStringList{"Secteurs, frame gone", "Claviers, frame gone"}));
}

// Escape, like the window's close, does what "&Fermer" does: nothing while
// a send runs, the form closes once it is idle.
void TestFormPcCent::escapeWaitsForTheEnd()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    bench.choose({"Secteurs"});
    int escapes = 0;
    bool closedWhileSending = false;
    QObject::connect(&bench.form->sequencer(), &SendSequencer::progressed, bench.form.get(), [&](int) {
        QTest::keyClick(bench.form.get(), Qt::Key_Escape);
        ++escapes;
        closedWhileSending |= !bench.form->isVisible();
    });
    QVERIFY(bench.connectAndWait());
    QVERIFY(escapes > 0);
    QVERIFY(!closedWhileSending);
    QTest::keyClick(bench.form.get(), Qt::Key_Escape);
    QVERIFY(!bench.form->isVisible());
}

// Five sends of a frame without acknowledgement: the error names the block
// and no "Fin de transmission" follows.
void TestFormPcCent::failedSendNamesItsBlock()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    bench.choose({"Secteurs", "Claviers"});
    for (int n = 6; n <= 10; ++n)
        bench.central.setMisbehaviourAt(n, SimulatedCentral::Misbehaviour::Silence);
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Erreur transfert Claviers"});
    QCOMPARE(bench.messages.messages.first().kind, ui::MessageKind::Error);
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Erreur transfert Claviers"));
    QTest::qWait(500);
    QCOMPARE(bench.messages.texts(), QStringList{"Erreur transfert Claviers"});
    QVERIFY(bench.form->CancelBtn->isEnabled());
}

// The far end of the serial line goes in the middle of a block (a pulled
// adapter): the session ends at once with the link's own message, not after
// the resends have waited out their time-outs.
void TestFormPcCent::lostPortEndsTheSession()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true), true, Patience);
    bench.choose({"Secteurs", "Claviers"});
    bench.central.setMisbehaviourAt(3, SimulatedCentral::Misbehaviour::DropConnection);
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(bench.connectAndWait());
    QVERIFY(elapsed.elapsed() < Patience);
    QCOMPARE(bench.environment.messages,
             QStringList{"Erreur liaison série|Liaison perdue avec la centrale : le port " + bench.environment.com +
                         " ne répond plus."});
    QVERIFY(bench.messages.texts().isEmpty());
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
    QVERIFY(bench.form->CancelBtn->isEnabled());
}

void TestFormPcCent::stopIsReportedAsStopped()
{
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    bench.choose({"Sorties"});
    QObject::connect(&bench.form->sequencer(), &SendSequencer::progressed, bench.form.get(), [&](int position) {
        if (position == 10)
            QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    });
    QVERIFY(bench.connectAndWait());
    QVERIFY(bench.messages.texts().isEmpty());
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Transmission arrêtée."));
    QCOMPARE(FramesTaken(bench.central).size(), 10);
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
}

void TestFormPcCent::refusedValueOpensNoLink_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("file");
    QTest::addColumn<StoredCells>("stored");
    QTest::addColumn<QString>("refusal");
    // A byte below 0x10, which no value byte of a frame may be, shown by its code.
    QTest::newRow("a control character")
        << "Claviers"
        << "CLAVIER.DBF" << StoredCells{{2, "BUZZER", QStringLiteral("\x05")}}
        << "Valeurs refusées à l'envoi vers la centrale :\n"
           "Claviers, Buzzer (Clavier 1) : «\u00A0<0x05>\u00A0»";
    QTest::newRow("an empty value") << "Interface GSM"
                                    << "SARBONEL.DBF" << StoredCells{{1, "NUM_LG", QString()}}
                                    << "Valeurs refusées à l'envoi vers la centrale :\n"
                                       "Interface GSM, Format numéro téléphone RTC, Longueur numéro : vide";
    // Every value refused is named, not only the first.
    QTest::newRow("network texts too long")
        << "Réseaux LAN/WAN"
        << "RESEAU.DBF" << StoredCells{{1, "RES_WIFI", QString(33, 'n')}, {1, "APN_GPRS", QString(33, 'a')}}
        << "Valeurs refusées à l'envoi vers la centrale :\n"
           "Réseaux LAN/WAN, page Sécurité & Wi-Fi, Réseau sans fil (Wi-Fi 802.11b/g), Nom du réseau sans fil : "
           "plus des 32 caractères que la centrale accepte\n"
           "Réseaux LAN/WAN, page Réseaux, Connexion paramétrage GPRS, Point d'accès APN : "
           "plus des 32 caractères que la centrale accepte";
}

// A value that cannot be sent is named before any link opens, in one box
// that says what and why, each field by its editor's captions.
void TestFormPcCent::refusedValueOpensNoLink()
{
    QFETCH(QString, block);
    QFETCH(QString, file);
    QFETCH(StoredCells, stored);
    QFETCH(QString, refusal);
    FormBench bench("7410", "206/xxx", Equipment(true, true));
    for (const StoredCell &cell : stored)
        StoreRow(file, cell.row, {{cell.column, cell.value}});
    bench.choose({"Secteurs", block});
    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QCOMPARE(bench.messages.texts(), QStringList{refusal + "\n\nRien n'a été transmis à la centrale."});
    QTest::qWait(200);
    QVERIFY(bench.central.rawWrites().isEmpty());
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
    QVERIFY(bench.form->CancelBtn->isEnabled());
}

// Over the remote call's modem session: the form says so, offers
// "Initialise centrale", sends at the modem address, and when the call ends
// its Connexion button goes.
void TestFormPcCent::modemSession()
{
    ModemCall call;
    FormBench bench("7410", "206/xxx", Equipment(true, true), false);
    QVERIFY(bench.form->Radio_distance->isChecked());
    QVERIFY(bench.form->Chooser->offered().contains(QStringLiteral("Initialise centrale")));
    bench.choose({"Paramétres", "Initialise centrale"});
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Fin de transmission"});
    QList<QByteArray> frames = call.central.receivedFrames();
    QCOMPARE(frames.size(), 3); // access request, parameters, initialise
    QCOMPARE(frames.last(), QByteArray::fromHex("01059e020afe03ec04"));

    ModemSession::instance().end();
    QVERIFY(!bench.form->Button_connect->isVisible());
    QVERIFY(bench.form->CancelBtn->isEnabled());
}

VARNELIS_UI_TEST_MAIN(TestFormPcCent)
#include "test_form_pc_cent.moc"
