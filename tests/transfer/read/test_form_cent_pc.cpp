// The reading form as the installer drives it: the blocks it offers, the
// access and the hardware questions, the received-configuration dialog and
// what follows it, against the simulated central over a pseudo-terminal,
// TCP (plain and enciphered) and a modem session.
#include "read_form_bench.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QScopeGuard>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <dlfcn.h>

Q_DECLARE_METATYPE(std::function<void(SimulatedCentral &)>)

namespace {

// For the reads that wait out unanswered requests; the others await the
// central's replies as long as the program does, as on a busy machine a
// short wait would ask again.
constexpr int ShortReplyTimeout = 300;

// A disk that another program keeps busy: while held, every sync of the
// process (the program's saves sync each file) waits until the test lets it
// go, or until its patience is out.
struct HeldDisk {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;

    void hold()
    {
        const std::lock_guard lock(mutex);
        held = true;
    }
    void letGo()
    {
        {
            const std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    void waitWhileHeld()
    {
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::milliseconds(Patience), [this] { return !held; });
    }
};
HeldDisk Disk;

template <typename Sync>
int HeldSync(const char *name, int fd)
{
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    Disk.waitWhileHeld();
    return real(fd);
}

} // namespace

extern "C" int fsync(int fd)
{
    return HeldSync<int (*)(int)>("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return HeldSync<int (*)(int)>("fdatasync", fd);
}

namespace {
const QStringList Ten{"Secteurs", "Codes",    "Familles",   "M.E.S automatique", "Entrées",
                      "Sorties",  "Claviers", "Paramétres", "Transmetteur",      "Imprimante"};
const QList<QByteArray> ThreeQuestions{QByteArray::fromHex("0ad0"), QByteArray::fromHex("0acd61"),
                                       QByteArray::fromHex("0acc6d")};

} // namespace

class TestFormCentPc : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EndModemCall(); }
    void offeredBlocks_data();
    void offeredBlocks();
    void hardwareReadOnly_data();
    void hardwareReadOnly();
    void failedQuestion_data();
    void failedQuestion();
    void accessRefused();
    void confirmationBeforeOverwriting_data();
    void confirmationBeforeOverwriting();
    void blockIsShownOnceItsFirstRequestHasGone();
    void declinedDifferenceReadsNothing();
    void rewrittenSiteDropsBlocksItHasNot();
    void stopDuringTheHandshake();
    void modemSessionEnds();
    void versionAsTheCentralSendsIt();
    void endOfTheRead_data();
    void endOfTheRead();
    void interruptedRead_data();
    void interruptedRead();
    void waitForTheDisk_data();
    void waitForTheDisk();
    void savingNamesTheBlock_data();
    void savingNamesTheBlock();
};

// The blocks the form lists for the open site; the keypad and reader blocks
// stay without keypad or reader.
void TestFormCentPc::offeredBlocks_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("103") << "7410" << "103/xxx" << Ten;
    QTest::newRow("201") << "7410" << "201/xxx" << Ten;
    QTest::newRow("204") << "7420" << "204/xxx" << Ten + QStringList{"Belcastrone", "Interface GSM"};
    QTest::newRow("307, 7411") << "7411" << "307/xxx"
                               << QStringList{"Secteurs",      "Codes",       "Familles",        "Entrées",
                                              "Sorties",       "Claviers",    "Paramétres",      "Transmetteur",
                                              "Interface GSM", "Zones vidéo", "Réseaux LAN/WAN", "Automate",
                                              "Horloges"};
    QTest::newRow("306, 7440") << "7440" << "306/xxx"
                               << Ten + QStringList{"Belcastrone", "Interface GSM", "Badges",
                                                    "Lecteur Prox.", "Zones vidéo", "Réseaux LAN/WAN"};
}

void TestFormCentPc::offeredBlocks()
{
    QFETCH(QString, refCent);
    QFETCH(QString, version);
    QFETCH(QStringList, expected);
    Equipment none;
    none.keypads.clear();
    FormBench bench(refCent, version, 0, Carrier::PseudoTerminal, none);
    QCOMPARE(bench.form->windowTitle(), QStringLiteral("Centrale -> PC"));
    QCOMPARE(bench.form->Chooser->offered(), expected);
    QVERIFY(bench.form->Chooser->chosen().isEmpty());
    // Connexion does not wait for a chosen block: a session may read the hardware only.
    QVERIFY(bench.form->Button_connect->isEnabled());
    QVERIFY(bench.form->Radio_local->isChecked());
    QVERIFY(!bench.form->SpeedButton_IP->isEnabled());
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion"));
}

void TestFormCentPc::hardwareReadOnly_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<int>("reportedCode");
    QTest::newRow("pseudo-terminal") << int(Carrier::PseudoTerminal) << 2;
    QTest::newRow("TCP") << int(Carrier::Tcp) << 2;
    QTest::newRow("TCP enciphered") << int(Carrier::EncipheredTcp) << 2;
    QTest::newRow("modem session") << int(Carrier::Modem) << 2;
    // A model code the program does not know is shown as a 7440.
    QTest::newRow("unknown model code") << int(Carrier::PseudoTerminal) << 9;
}

// No block chosen: the access, the three questions, the dialog, then idle
// without a message when the central is as the site says. Twice on the
// same form: the port (or the call) stays usable.
void TestFormCentPc::hardwareReadOnly()
{
    QFETCH(int, carrier);
    QFETCH(int, reportedCode);
    FormBench bench("7440", "206/xxx", quint8(reportedCode), Carrier(carrier));
    QCOMPARE(bench.form->Radio_distance->isChecked(), carrier == int(Carrier::Modem));
    QCOMPARE(bench.form->SpeedButton_IP->isEnabled(),
             carrier == int(Carrier::Tcp) || carrier == int(Carrier::EncipheredTcp));
    for (int attempt = 0; attempt < 2; ++attempt) {
        bench.central.clearRecords();
        QVERIFY(bench.connectAndWait());
        QCOMPARE(bench.questions(), ThreeQuestions);
        QVERIFY2(bench.messages.texts().isEmpty(), qPrintable(bench.messages.texts().join('|')));
        QVERIFY(bench.environment.messages.isEmpty());
        QCOMPARE(bench.dialogTree,
                 (QStringList{"Modéle", "  7440", "Version", "  206/xxx", "Modules EXM réf 4130-4131",
                              "  Adresse = 01", "  Adresse = 02", "Extension carte relais réf 4264", "  Adresse = 02",
                              "Claviers réf 4370-4371-4371K-4376", "  Adresse = 0", "  Adresse = 1", "Lecteurs Prox.",
                              "Imprimante réf 4180", "  Présente", "Interface GSM réf 8620P",
                              "Transmetteur réf 8740R", "  Présent"}));
        bench.verifyIdle();
    }
}

// One missing or wrong reply ends the session with the question's message.
void TestFormCentPc::failedQuestion_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QByteArray>("reply"); // empty: no reply
    QTest::addColumn<QString>("message");
    QTest::newRow("no version") << 1 << QByteArray() << "Erreur demande version.";
    QTest::newRow("short version") << 1 << QByteArray::fromHex("0ad012") + "206A0" << "Erreur demande version.";
    QTest::newRow("short relay reply") << 2 << QByteArray::fromHex("0acd61") + QByteArray(34, 0x10)
                                       << "Erreur demande Nb relais.";
    QTest::newRow("module byte out of range") << 3 << QByteArray::fromHex("0acc6d") + QByteArray(35, 0x14)
                                              << "Erreur demande Nb modules.";
}

void TestFormCentPc::failedQuestion()
{
    QFETCH(int, question);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    FormBench bench("7440", "206/xxx", 2);
    SimulatedCentral *central = &bench.central;
    const QByteArray asked = ThreeQuestions[question - 1];
    central->setResponder([central, asked, reply](const QByteArray &received) -> std::optional<QByteArray> {
        if (received == asked)
            return reply.isEmpty() ? std::nullopt : std::optional<QByteArray>(reply);
        if (const auto answer = central->hardwareReply(received))
            return answer;
        return QByteArray("\n\xFF" "a", 3);
    });
    bench.choose({"Secteurs"});
    bool dialogShown = false;
    // The box is shown over the session as it stood; the form goes idle
    // once it is closed.
    QStringList behindTheBox;
    bench.messages.whileShown = [&](const ui::Message &) {
        behindTheBox << bench.form->Button_connect->text() << QString::number(bench.form->CancelBtn->isEnabled());
    };
    QVERIFY(bench.connectAndWait([&](TForm_receive_config &) { dialogShown = true; }));
    QCOMPARE(behindTheBox, (QStringList{"&Stop", "0"}));
    QCOMPARE(bench.messages.texts(), QStringList{message});
    QCOMPARE(bench.messages.messages.first().kind, ui::MessageKind::Error);
    QCOMPARE(bench.questions(), ThreeQuestions.mid(0, question));
    bench.verifyIdle();
    QTest::qWait(100);
    QVERIFY(!dialogShown);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestFormCentPc::accessRefused()
{
    FormBench bench("7440", "206/xxx", 2);
    bench.central.setAccessReply('f');
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.environment.messages, QStringList{"Erreur|Code accès distant refusé"});
    QVERIFY(bench.questions().isEmpty());
    bench.verifyIdle();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Blocks chosen and the central as the site says: the read overwrites the
// site's tables only after a "Oui".
void TestFormCentPc::confirmationBeforeOverwriting_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Non") << false;
    QTest::newRow("Oui") << true;
}

void TestFormCentPc::confirmationBeforeOverwriting()
{
    QFETCH(bool, confirmed);
    FormBench bench("7410", "206/xxx", 0);
    bench.holdSite({"Paramétres", "Secteurs"});
    bench.choose({"Paramétres", "Secteurs"});
    QList<int> gauge;
    QObject::connect(&bench.form->sequencer(), &ReadSequencer::progressed, bench.form.get(), [&](int position) {
        gauge << position;
        QVERIFY(!bench.form->CancelBtn->isEnabled());
        QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Stop"));
        const QString folder = qEnvironmentVariable("VARNELIS_SCREENSHOTS");
        if (!folder.isEmpty() && position == 2)
            bench.form->grab().save(folder + QStringLiteral("/form_cent_pc_reading.png"));
    });
    bench.messages.answers = {confirmed ? ui::Answer::Yes : ui::Answer::No};
    // The end box is shown over the finished read; the form goes idle once
    // it is closed.
    QStringList behindTheBox;
    bench.messages.whileShown = [&](const ui::Message &message) {
        if (message.kind == ui::MessageKind::Information)
            behindTheBox << bench.form->Label_progression->text() << bench.form->Button_connect->text()
                         << QString::number(bench.form->CancelBtn->isEnabled());
    };
    QVERIFY(bench.connectAndWait());
    QVERIFY(!bench.messages.messages.isEmpty());
    const ui::Message &question = bench.messages.messages.first();
    QCOMPARE(question.text, QStringLiteral("Confirmer le remplacement \n des paramétres ?"));
    QCOMPARE(question.title, QStringLiteral("Mise à jour fiche."));
    QCOMPARE(question.kind, ui::MessageKind::Confirmation);
    QCOMPARE(question.buttons, ui::Buttons::YesNo);
    QCOMPARE(question.defaultAnswer, ui::Answer::No);
    if (confirmed) {
        // The read ran to its end.
        QCOMPARE(bench.messages.messages.size(), 2);
        QVERIFY2(bench.messages.texts().last().startsWith(QStringLiteral("Fin de transmission")),
                 qPrintable(bench.messages.texts().last()));
        // The four sectors of a small central, then its parameters.
        QCOMPARE(gauge, (QList<int>{1, 2, 3, 4, 1}));
        // The read is over: no Stop is offered.
        QCOMPARE(behindTheBox, (QStringList{"Transfert des paramétres.", "&Connexion", "0"}));
    } else {
        QCOMPARE(bench.messages.messages.size(), 1);
        QCOMPARE(bench.questions(), ThreeQuestions);
    }
    bench.verifyIdle();
}

// Each block is shown (selected in the list) once its first request is on
// the line, never before: the form's drawing does not hold the request up.
void TestFormCentPc::blockIsShownOnceItsFirstRequestHasGone()
{
    FormBench bench("7410", "206/xxx", 0);
    bench.holdSite({"Paramétres", "Secteurs"});
    bench.choose({"Paramétres", "Secteurs"});
    bench.messages.answers = {ui::Answer::Yes};
    QStringList shown;
    QObject::connect(bench.form->DstList, &QListWidget::itemSelectionChanged, bench.form.get(), [&] {
        const QList<QListWidgetItem *> selected = bench.form->DstList->selectedItems();
        if (bench.form->sequencer().running() && !selected.isEmpty())
            shown << selected.first()->text() +
                         (bench.central.waitForBytes(5000) ? QStringLiteral(", request gone")
                                                           : QStringLiteral(", request not sent"));
    });
    QVERIFY(bench.connectAndWait());
    QVERIFY2(bench.messages.texts().last().startsWith(QStringLiteral("Fin de transmission")),
             qPrintable(bench.messages.texts().last()));
    QCOMPARE(shown, (QStringList{"Secteurs, request gone", "Paramétres, request gone"}));
}

// A difference the installer keeps: nothing is read, the site row stays.
void TestFormCentPc::declinedDifferenceReadsNothing()
{
    FormBench bench("7440", "206/xxx", 5);
    bench.choose({"Secteurs"});
    const QByteArray before = bench.site.bytes(QStringLiteral("../SITE.DBF"));
    bench.messages.answers = {ui::Answer::No};
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(),
             QStringList{"Modéle\nVoulez-vous mettre à jour \nla configuration du site ?"});
    QCOMPARE(bench.questions(), ThreeQuestions);
    QCOMPARE(bench.site.bytes(QStringLiteral("../SITE.DBF")), before);
    QCOMPARE(ModelCode, 3);
    bench.verifyIdle();
}

// The central has version 206 where the site said 307: after "Oui" the site
// row follows the central, the chosen blocks that the 206 has not are
// dropped and named, and the others are read with the rewritten row,
// without a second question.
void TestFormCentPc::rewrittenSiteDropsBlocksItHasNot()
{
    FormBench bench("7440", "307/xxx", 2);
    bench.central.setHardware(Equipment().hardware(2, "206A01"));
    bench.holdSite({"Secteurs", "Badges"});
    bench.choose({"Secteurs", "Horloges", "Automate", "Badges"});
    bench.messages.answers = {ui::Answer::Yes};
    QVERIFY(bench.connectAndWait());
    const QStringList texts = bench.messages.texts();
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0], QStringLiteral("Version\nVoulez-vous mettre à jour \nla configuration du site ?"));
    QCOMPARE(texts[1], QStringLiteral("Non lus, la version ou le modèle de la centrale ne les ont pas : "
                                      "Horloges, Automate."));
    QVERIFY2(texts[2].startsWith(QStringLiteral("Fin de transmission")), qPrintable(texts[2]));
    QCOMPARE(bench.site.stored(QStringLiteral("../SITE.DBF"), 1, QStringLiteral("VERSION")), QStringLiteral("206/xxx"));
    QCOMPARE(ModelCode, 3);
    QCOMPARE(bench.form->Chooser->chosen(), (QStringList{"Secteurs", "Badges"}));
    QVERIFY(!bench.form->Chooser->offered().contains(QStringLiteral("Horloges")));
    QVERIFY(bench.form->Chooser->offered().contains(QStringLiteral("Réseaux LAN/WAN")));
    bench.verifyIdle();
}

// "&Stop" after the access: the session ends at once, without a message.
void TestFormCentPc::stopDuringTheHandshake()
{
    FormBench bench("7440", "206/xxx", 2, Carrier::Tcp);
    bench.central.setMisbehaviourAt(2, SimulatedCentral::Misbehaviour::Silence);
    QObject::connect(&bench.central, &SimulatedCentral::frameReceived, bench.form.get(), [&] {
        if (bench.central.receivedFrames().size() == 3) {
            QVERIFY(bench.form->Button_connect->isEnabled());
            QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Stop"));
            QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Connexion établie."));
            QVERIFY(!bench.form->CancelBtn->isEnabled());
            QTimer::singleShot(0, bench.form.get(), [&] { QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton); });
        }
    });
    QVERIFY(bench.connectAndWait());
    QVERIFY(bench.messages.texts().isEmpty());
    QVERIFY(bench.environment.messages.isEmpty());
    QCOMPARE(bench.questions(), ThreeQuestions.mid(0, 2));
    bench.verifyIdle();
}

// The modem call ends: the form can no longer connect.
void TestFormCentPc::modemSessionEnds()
{
    FormBench bench("7440", "206/xxx", 2, Carrier::Modem);
    QVERIFY(bench.connectAndWait());
    ModemSession::instance().end();
    QVERIFY(!bench.form->Button_connect->isVisible());
    QVERIFY(bench.form->CancelBtn->isEnabled());
}

// A version whose first characters are no digits is taken as it comes, and
// shown as the site's version would be.
void TestFormCentPc::versionAsTheCentralSendsIt()
{
    FormBench bench("7440", "206/xxx", 2);
    bench.central.setHardware(Equipment().hardware(2, "V06abc"));
    bench.messages.answers = {ui::Answer::No};
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.dialogTree.mid(0, 4), (QStringList{"Modéle", "  7440", "Version", "  V06/xxx"}));
    QCOMPARE(bench.messages.texts(), QStringList{"Version\nVoulez-vous mettre à jour \nla configuration du site ?"});
    bench.verifyIdle();
}

namespace {

// What a central holds besides a send of the site, or lacks of it.
using CentralSetUp = std::function<void(SimulatedCentral &)>;

// A sector's write command, and the record index of sector n.
constexpr quint8 SectorCommand = 0x16;
char SectorIndex(int n)
{
    return char(0x10 + n - 1);
}

} // namespace

// The read of a central that answers in its own way, through the form: the
// end box says what the installer has to know, in the program's words.
void TestFormCentPc::endOfTheRead_data()
{
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<CentralSetUp>("setUp");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QStringList>("stored"); // "FILE,row,COLUMN=text" once the read is over

    const QStringList sectorsAndParameters{"Secteurs", "Paramétres"};
    QTest::newRow("a network text longer than its column")
        << QStringList{"Réseaux LAN/WAN", "Automate", "Horloges"} << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x22\x13"
                                                     "dyndns.org\x10"
                                                     "centrale-magasin-nord.exemple-ddns.org")});
           })
        << QString("Fin de transmission\n\nTextes coupés à la largeur de leur colonne :\n"
                   "Réseaux LAN/WAN, page Portail quilor, Service adresses IP dynamiques, Nom d'hôte ou de site")
        << QStringList{"RESEAU.DBF,1,NOM_DDNS=centrale-magasin-nord.exemple-dd", "RESEAU.DBF,1,DDNS=dyndns.org"};
    QTest::newRow("records the central lacks")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) {
               central.forgetRecord(SectorCommand, 1);
               central.forgetRecord(SectorCommand, 3);
               central.forgetRecord(0x18, -1);
           })
        << QString("Fin de transmission\n\nEnregistrements absents de la centrale, laissés tels quels : "
                   "Secteurs (2 sur 8), Paramétres (1 sur 1).")
        << QStringList{"SECTEUR.DBF,2,NOM=", "SECTEUR.DBF,3,NOM=Nom 3", "SECTEUR.DBF,4,NOM=", "PARAMETR.DBF,1,BANNIERE="};
    QTest::newRow("every record lacking")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) { central.clearRecords(); })
        << QString("Fin de transmission\n\nEnregistrements absents de la centrale, laissés tels quels : "
                   "Secteurs (8 sur 8), Paramétres (1 sur 1).")
        << QStringList{"SECTEUR.DBF,1,NOM=", "SECTEUR.DBF,8,NOM="};
    // The hardware questions are frames 1-3, sector 2 the fifth.
    QTest::newRow("a reply refused three times")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) {
               for (const int frame : {5, 6, 7})
                   central.setMisbehaviourAt(frame, SimulatedCentral::Misbehaviour::TruncatedItems);
           })
        << QString("Erreur transfert Secteurs\n\nRéponse de la centrale refusée : SECTEUR 2.\n"
                   "Secteurs, enregistrement «\u00A0SECTEUR\u00A02\u00A0» : le champ «\u00A0Valide\u00A0Secteur\u00A0» est incomplet."
                   "\n\nNon lu, laissé tel quel : Secteurs, Paramétres.\n\nLus et enregistrés : aucun.")
        << QStringList{"SECTEUR.DBF,2,NOM="};
    QTest::newRow("an item letter the block does not read")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) {
               for (int frame = 4; frame <= 12; ++frame)
                   central.setMisbehaviourAt(frame, SimulatedCentral::Misbehaviour::ExtraLetter);
           })
        << QString("Fin de transmission") << QStringList{"SECTEUR.DBF,2,NOM=Nom 2", "PARAMETR.DBF,1,BANNIERE=Varnelis"};
    // The hardware questions are frames 1-3; the site has no reader, and the
    // readers' block is not named.
    QTest::newRow("a block unanswered, and every chosen block after it")
        << QStringList{"Lecteur Prox.", "Zones vidéo", "Réseaux LAN/WAN", "Automate", "Horloges"}
        << CentralSetUp([](SimulatedCentral &central) {
               for (const int frame : {4, 5, 6})
                   central.setMisbehaviourAt(frame, SimulatedCentral::Misbehaviour::Silence);
           })
        << QString("Erreur transfert Zones vidéo\n\nSans réponse : 001."
                   "\n\nNon lu, laissé tel quel : Zones vidéo, Réseaux LAN/WAN, Automate, Horloges."
                   "\n\nLus et enregistrés : aucun.")
        << QStringList{};
    QTest::newRow("a family's schedule beside its settings")
        << QStringList{"Familles"} << CentralSetUp([](SimulatedCentral &central) {
               central.setMisbehaviour(SimulatedCentral::Misbehaviour::WholeRecord);
           })
        << QString("Fin de transmission") << QStringList{};
    QTest::newRow("a Wi-Fi name longer than the central takes")
        << QStringList{"Réseaux LAN/WAN"} << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x22\x21") + QByteArray(40, 'n') + "\x10" + "cle"});
           })
        << QString("Fin de transmission\n\nValeurs refusées à l'envoi vers la centrale :\n"
                   "Réseaux LAN/WAN, page Sécurité & Wi-Fi, Réseau sans fil (Wi-Fi 802.11b/g), "
                   "Nom du réseau sans fil : plus des 32 caractères que la centrale accepte")
        << QStringList{"RESEAU.DBF,1,RES_WIFI=" + QString(40, 'n')};
    QTest::newRow("a control character in a name")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x16") + SectorIndex(2) +
                                          "dAB\x05"
                                          "C"});
           })
        << QString("Fin de transmission\n\nValeurs refusées à l'envoi vers la centrale :\n"
                   "Secteurs, Nom (SECTEUR 2) : «\u00A0AB<0x05>C\u00A0»")
        << QStringList{"SECTEUR.DBF,2,NOM=AB\x05"
                       "C"};
    QTest::newRow("a sector condition outside the table")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration(
                   {QByteArray("\n\x16") + SectorIndex(2) + "c" + QByteArray::fromHex("1112491410111249")});
           })
        << QString("Fin de transmission\n\nValeurs hors des tables du programme, gardées telles quelles :\n"
                   "Secteurs, Condition par Secteur, C4 (SECTEUR 2) : «\u00A0#14\u00A0»")
        << QStringList{"SECTEUR.DBF,2,C4=#14", "SECTEUR.DBF,2,C1=Marche", "SECTEUR.DBF,2,NOM=Nom 2"};
    QTest::newRow("an output condition the send gives back otherwise")
        << QStringList{"Sorties"} << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x12\x10"
                                                     "c") +
                                          "M" + QByteArray::fromHex("11124910111249")});
           })
        << QString("Fin de transmission\n\nValeurs gardées mais renvoyées autrement à la centrale :\n"
                   "Sorties, Condition par Secteur, C1 (001) : reçu 0x4D, renvoyé 0x11")
        << QStringList{"SORTIE.DBF,1,C1=M", "SORTIE.DBF,1,C2=M", "SORTIE.DBF,1,C3=A"};
    QTest::newRow("a printer line spacing refused")
        << QStringList{"Imprimante"} << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x1A"
                                                     "i0")});
           })
        << QString("Fin de transmission\n\nValeurs refusées, laissées telles quelles :\n"
                   "Imprimante, Interligne : reçu 0x30")
        << QStringList{};
    // A number above the range its editor takes goes back as it came: kept.
    QTest::newRow("numbers above their editors' ranges")
        << QStringList{"Entrées", "M.E.S automatique"} << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x11\x10s1") + char(0x4d), QByteArray("\n\x15\x10p\x7f")});
           })
        << QString("Fin de transmission\n\nValeurs hors des tables du programme, gardées telles quelles :\n"
                   "M.E.S automatique, Préavis armement (MES automatique S1) : «\u00A0111\u00A0»\n"
                   "Entrées, Zone surveillance (001) : «\u00A061\u00A0»")
        << QStringList{"ENTREE.DBF,1,ZS=61", "MESAUTO.DBF,1,PREAVIS=111"};
    QTest::newRow("a badge's expiry that is no date")
        << QStringList{"Badges"} << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x1d\x10") + "e311399"});
           })
        << QString("Fin de transmission\n\nValeurs refusées, laissées telles quelles :\n"
                   "Badges, Expire le (001) : reçu «\u00A0311399\u00A0»")
        << QStringList{};
    QTest::newRow("a sector validity of two bytes")
        << sectorsAndParameters << CentralSetUp([](SimulatedCentral &central) {
               central.holdConfiguration({QByteArray("\n\x16") + SectorIndex(2) + "vNO"});
           })
        << QString("Fin de transmission") << QStringList{"SECTEUR.DBF,2,VAL_SECT=N", "SECTEUR.DBF,2,NOM=Nom 2"};
}

void TestFormCentPc::endOfTheRead()
{
    QFETCH(QStringList, blocks);
    QFETCH(CentralSetUp, setUp);
    QFETCH(QString, endText);
    QFETCH(QStringList, stored);
    const bool unanswered = endText.contains(QStringLiteral("Sans réponse"));
    FormBench bench("7440", "307/xxx", 2, Carrier::PseudoTerminal, {},
                    unanswered ? ShortReplyTimeout : LinkDelays::ReplyTimeout);
    for (int n = 1; n <= 8; ++n)
        StoreRow(QStringLiteral("SECTEUR.DBF"), n, {{QStringLiteral("NOM"), QStringLiteral("Nom %1").arg(n)}});
    StoreRow(QStringLiteral("PARAMETR.DBF"), 1, {{QStringLiteral("BANNIERE"), QStringLiteral("Varnelis")}});
    bench.holdSite(blocks);
    setUp(bench.central);
    // What the read brings back is told apart from what the site held.
    for (int n = 1; n <= 8; ++n)
        StoreRow(QStringLiteral("SECTEUR.DBF"), n, {{QStringLiteral("NOM"), QString()}, {QStringLiteral("VAL_SECT"), "O"}});
    StoreRow(QStringLiteral("PARAMETR.DBF"), 1, {{QStringLiteral("BANNIERE"), QString()}});
    StoreRow(QStringLiteral("RESEAU.DBF"), 1, {{QStringLiteral("NOM_DDNS"), QString()}});
    bench.choose(blocks);
    bench.messages.answers = {ui::Answer::Yes};
    QVERIFY(bench.connectAndWait());
    const QStringList texts = bench.messages.texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.last(), endText);
    QCOMPARE(bench.messages.messages.last().kind, endText.startsWith("Fin de transmission")
                                                      ? ui::MessageKind::Information
                                                      : ui::MessageKind::Error);
    for (const QString &value : stored) {
        const QStringList place = value.section('=', 0, 0).split(',');
        QCOMPARE(bench.site.stored(place[0], place[1].toInt(), place[2]), value.section('=', 1));
    }
    bench.verifyIdle();
}

// A read cut short once the sectors are read, as the parameters' request
// goes: one box tells it, with the icon its meaning calls for, and says
// what was written. A lost link is told in the link's own box.
void TestFormCentPc::interruptedRead_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<bool>("stop"); // the user's Stop, else the central's end of the link
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cause"); // the box's first paragraph; "%1" the serial port
    const QString written =
        QStringLiteral("\n\nNon lu, laissé tel quel : Paramétres.\n\nLus et enregistrés : Secteurs.");
    QTest::newRow("link lost, TCP") << int(Carrier::Tcp) << false << int(ui::MessageKind::Error)
                                    << QStringLiteral("Erreur TCP/IP")
                                    << "Erreur connexion centrale\n\nLiaison perdue pendant la lecture." + written;
    QTest::newRow("link lost, serial line")
        << int(Carrier::PseudoTerminal) << false << int(ui::MessageKind::Error)
        << QStringLiteral("Erreur liaison série")
        << "Liaison perdue avec la centrale : le port %1 ne répond plus.\n\nLiaison perdue pendant la lecture." +
               written;
    QTest::newRow("Stop") << int(Carrier::Tcp) << true << int(ui::MessageKind::Warning) << QString()
                          << "Transmission arrêtée." + written;
}

void TestFormCentPc::interruptedRead()
{
    QFETCH(int, carrier);
    QFETCH(bool, stop);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, cause);
    FormBench bench("7410", "206/xxx", 0, Carrier(carrier));
    bench.holdSite({"Paramétres", "Secteurs"});
    bench.choose({"Paramétres", "Secteurs"});
    bench.messages.answers = {ui::Answer::Yes};
    QObject::connect(&bench.form->sequencer(), &ReadSequencer::stepStarted, bench.form.get(),
                     [&](const ReadStep &step) {
                         if (step.block->listName != QStringLiteral("Paramétres"))
                             return;
                         if (stop)
                             QTimer::singleShot(0, bench.form.get(), [&] {
                                 QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
                             });
                         else
                             bench.central.dropConnection();
                     });
    QVERIFY(bench.connectAndWait());
    QVERIFY2(bench.environment.messages.isEmpty(), qPrintable(bench.environment.messages.join('|')));
    QCOMPARE(bench.messages.messages.size(), 2);
    const ui::Message &box = bench.messages.messages.last();
    QCOMPARE(box.text, cause.contains("%1") ? cause.arg(bench.environment.com) : cause);
    QCOMPARE(int(box.kind), kind);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, ui::Buttons::Yes);
    bench.verifyIdle();
}

// The disk is held from the first block's save on: once the central is no
// longer read (its last reply in, or Stop), the form says which block is
// being saved and how many are left, and offers no Stop, until the end box.
void TestFormCentPc::waitForTheDisk_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QStringList>("shown"); // state text|button|enabled, at each save and behind the box
    QTest::newRow("whole read")
        << false
        << QStringList{"Enregistrement des blocs lus : Secteurs. Blocs restants : 2.|&Connexion|0",
                       "Enregistrement des blocs lus : Paramétres. Blocs restants : 1.|&Connexion|0",
                       "Transfert des paramétres.|&Connexion|0"};
    QTest::newRow("Stop") << true
                          << QStringList{"Enregistrement des blocs lus : Secteurs. Blocs restants : 1.|&Connexion|0",
                                         "Transfert des paramétres.|&Connexion|0"};
}

void TestFormCentPc::waitForTheDisk()
{
    QFETCH(bool, stop);
    QFETCH(QStringList, shown);
    FormBench bench("7410", "206/xxx", 0);
    // The central holds other names than the site, so that both blocks are saved.
    for (int n = 1; n <= 4; ++n)
        StoreRow(QStringLiteral("SECTEUR.DBF"), n, {{QStringLiteral("NOM"), QStringLiteral("Nom %1").arg(n)}});
    StoreRow(QStringLiteral("PARAMETR.DBF"), 1, {{QStringLiteral("BANNIERE"), QStringLiteral("Varnelis")}});
    bench.holdSite({"Paramétres", "Secteurs"});
    StoreRow(QStringLiteral("SECTEUR.DBF"), 1, {{QStringLiteral("NOM"), QString()}});
    StoreRow(QStringLiteral("PARAMETR.DBF"), 1, {{QStringLiteral("BANNIERE"), QString()}});
    bench.choose({"Paramétres", "Secteurs"});
    bench.messages.answers = {ui::Answer::Yes};
    const auto letGo = qScopeGuard([] { Disk.letGo(); });
    QStringList seen;
    const auto look = [&] {
        seen << bench.form->Label_progression->text() + '|' + bench.form->Button_connect->text() + '|' +
                    QString::number(bench.form->Button_connect->isEnabled() || bench.form->CancelBtn->isEnabled());
    };
    ReadSequencer &sequencer = bench.form->sequencer();
    QObject::connect(&sequencer, &ReadSequencer::stepStarted, bench.form.get(), [&](const ReadStep &step) {
        if (step.block->listName == QStringLiteral("Secteurs"))
            Disk.hold();
        else if (stop)
            QTimer::singleShot(0, bench.form.get(),
                               [&] { QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton); });
    });
    // The disk is let go once the form has shown the first save.
    QObject::connect(&sequencer, &ReadSequencer::saving, bench.form.get(), [&] {
        look();
        QTimer::singleShot(0, bench.form.get(), [] { Disk.letGo(); });
    });
    bench.messages.whileShown = [&](const ui::Message &message) {
        if (message.kind != ui::MessageKind::Confirmation)
            look();
    };
    QVERIFY(bench.connectAndWait());
    QCOMPARE(seen.join("\n"), shown.join("\n"));
    QVERIFY2(bench.messages.texts().last().startsWith(stop ? "Transmission arrêtée." : "Fin de transmission"),
             qPrintable(bench.messages.texts().last()));
    bench.verifyIdle();
}

// The block being saved is named as the block list names it, the readers'
// with the full stop their name ends with.
void TestFormCentPc::savingNamesTheBlock_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sectors") << "Secteurs" << "Enregistrement des blocs lus : Secteurs. Blocs restants : 3.";
    QTest::newRow("readers") << "Lecteur Prox." << "Enregistrement des blocs lus : Lecteur Prox. Blocs restants : 3.";
}

void TestFormCentPc::savingNamesTheBlock()
{
    QFETCH(QString, block);
    QFETCH(QString, shown);
    FormBench bench("7440", "306/xxx", 2);
    emit bench.form->sequencer().saving(block, 3);
    QCOMPARE(bench.form->Label_progression->text(), shown);
}

VARNELIS_UI_TEST_MAIN(TestFormCentPc)
#include "test_form_cent_pc.moc"
