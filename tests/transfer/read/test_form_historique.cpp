// The history and recorder read-out forms as the installer drives them:
// read-outs from the simulated central into the view, the end and failure
// messages, the log saved, reopened, cleared, copied, searched and printed,
// the question on closing, and the modem call ending under the form.

#include "reports/preview_checks.h"
#include "reports/report_output_recorder.h"
#include "sim/readout_log.h"
#include "support/c_locale.h"
#include "support/central_settings.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/icon_button_names.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"
#include "support/modem_call.h"
#include "support/run_days.h"

#include "link/link_globals.h"
#include "platform/ui/find_dialog.h"
#include "reports/text_log_report.h"
#include "transfer/read/form_historique.h"
#include "transfer/read/readout_file.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QToolButton>

namespace {

constexpr int Patience = 60000;

enum class Kind { History, Recorder };

// An open site, the simulated central with a log, and the form between
// them with its delays shortened, over a main window as in the program;
// it prints as the program does, and what it prints is recorded.
struct FormBench {
    RunDays days;
    DetectionSite site;
    SimulatedCentral central;
    FakeLinkEnvironment environment;
    MessageRecorder messages;
    SimulatedReadoutLog log;
    ReportOutputRecorder output;
    QMainWindow window;
    std::unique_ptr<TForm_releve> form;

    FormBench(Kind kind, const QList<QByteArray> &logLines, const QString &connexion = {},
              const QString &refCent = QStringLiteral("7440"), const QString &version = QStringLiteral("307/xxx"),
              bool overTheCentralsLine = true)
        : site(refCent, version, {{QStringLiteral("CODE_DIST"), QStringLiteral("123456")}})
        , log(kind == Kind::History ? 0xD1 : 0xD2, logLines)
    {
        if (overTheCentralsLine) {
            ListenForTheProgram(central, environment, connexion);
            log.serve(central);
        }
        // The central is awaited as long as the program awaits it; only the
        // pause before a reply is read is shortened.
        SessionProfile profile = kind == Kind::History ? SessionProfiles::History() : SessionProfiles::Recorder();
        profile.serialReadTxdMs = profile.socketReadTxdMs = 2;
        const LogPrinter printer(&reports::PrintTextLog);
        window.show();
        if (kind == Kind::History) {
            TForm_historique::Profile = profile;
            form = std::make_unique<TForm_historique>(&window, environment, printer);
        } else {
            TForm_cei::Profile = profile;
            form = std::make_unique<TForm_cei>(&window, environment, printer);
        }
        ShowForm(*form);
    }
    ~FormBench()
    {
        TForm_historique::Profile = SessionProfiles::History();
        TForm_cei::Profile = SessionProfiles::Recorder();
        messages.answers = {ui::Answer::No};
        if (form && form->isVisible())
            form->ExitBtnClick();
    }

    // Clicks Connexion and waits until the read-out has ended.
    bool connectAndWait()
    {
        QEventLoop loop;
        QObject::connect(&form->readout(), &Readout::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(&form->link(), &SessionLink::accessRefused, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        QTest::mouseClick(form->Button_connect, Qt::LeftButton);
        if (form->link().state() != SessionLink::State::Idle)
            loop.exec();
        return form->link().state() == SessionLink::State::Idle;
    }

    QString filePath() const { return ReadoutFilePath(SiteDir, form->kind().fileName); }

    // The read-out's heading dated on the day of the run the view gives: its
    // date is French whatever the machine's locale.
    QStringList header(const QString &prefix) const
    {
        const QString shownDay = form->lines().value(1).mid(prefix.size());
        return {QString(), prefix + days.expected(shownDay, u"dd/MM/yyyy"), QString()};
    }

    void screenshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("VARNELIS_SCREENSHOTS");
        if (!folder.isEmpty())
            form->grab().save(folder + QLatin1Char('/') + name);
    }
};

QStringList Texts(const QList<QByteArray> &lines)
{
    QStringList texts;
    for (const QByteArray &line : lines)
        texts << QString::fromLatin1(line);
    return texts;
}

// The lines of the printed pages, in order.
QStringList PrintedLines(const reports::ReportPages &report)
{
    QStringList lines;
    for (const reports::ReportPage &page : report.pages)
        for (const reports::PlacedItem &item : page.items)
            lines << item.text;
    return lines;
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFormHistorique : public QObject {
    Q_OBJECT
private slots:
    // The C locale of a server or a container: the read-outs still date
    // their heading in French.
    void initTestCase()
    {
        QVERIFY(MachineInTheCLocale);
        QLocale::setDefault(QLocale::c());
    }
    void cleanup() { EndModemCall(); }
    void atStart_data();
    void atStart();
    void iconButtonsAreNamed();
    void readOut_data();
    void readOut();
    void emptyLog();
    void failureKeepsTheLines();
    void lineEndsInsideALine();
    void closingAsksToSave();
    void openClearAndSave();
    void fileErrorsLeaveTheView();
    void copyAndFind();
    void headingDate_data();
    void headingDate();
    void print();
    void printPreviewWithoutPrinter();
    void modemCallEnds_data();
    void modemCallEnds();
};

void TestFormHistorique::atStart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("connexion");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("gauge");
    QTest::addColumn<bool>("network");
    const int history = int(Kind::History);
    const int recorder = int(Kind::Recorder);
    QTest::newRow("history") << history << "7440"
                             << "307/xxx"
                             << ""
                             << "Relevé Historique" << 500 << false;
    QTest::newRow("history, 7411 before 307") << history << "7411"
                                              << "306/xxx"
                                              << ""
                                              << "Relevé Historique" << 100 << false;
    QTest::newRow("history, 7412 on 307, TCP/IP") << history << "7412"
                                                  << "307/xxx"
                                                  << "L"
                                                  << "Relevé Historique" << 500 << true;
    QTest::newRow("recorder, 7411 before 307") << recorder << "7411"
                                               << "306/xxx"
                                               << ""
                                               << "Relevé contrôleur enregistreur" << 500 << false;
    QTest::newRow("recorder, TCP/IP") << recorder << "7440"
                                      << "206/xxx"
                                      << "W"
                                      << "Relevé contrôleur enregistreur" << 500 << true;
}

// The caption, the gauge's end, the commands of an empty view, and the
// network commands only for TCP/IP (the recorder's as the history's).
void TestFormHistorique::atStart()
{
    QFETCH(int, kind);
    QFETCH(QString, refCent);
    QFETCH(QString, version);
    QFETCH(QString, connexion);
    QFETCH(QString, caption);
    QFETCH(int, gauge);
    QFETCH(bool, network);
    FormBench bench(Kind(kind), {}, connexion, refCent, version);
    TForm_releve &form = *bench.form;
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.Gauge_progression->maximum(), gauge);
    QCOMPARE(form.Label_progression->text(), QStringLiteral("Attente de connexion"));
    QVERIFY(form.Radio_local->isChecked());
    QVERIFY(form.Button_connect->isEnabled());
    QVERIFY(!form.SpeedButton_imprime->isEnabled() && !form.Imprimer->isEnabled());
    QVERIFY(!form.SpeedButton_Efface->isEnabled() && !form.SpeedButton_recherche->isEnabled());
    QVERIFY(!form.Menu_Edition->menuAction()->isEnabled());
    QVERIFY(!form.SpeedButton_enregistre->isEnabled() && !form.Enregistrer->isEnabled());
    QVERIFY(form.SpeedButton_ouvrir->isEnabled() && form.Ouvrir->isEnabled());
    QCOMPARE(form.SpeedButton_IP->isEnabled(), network);
    QCOMPARE(form.Menu_Reseaux->menuAction()->isEnabled(), network);
    QVERIFY(form.RichEdit->isReadOnly());
}

// A reader of the screen names each icon button as the same button with a
// text on the monitoring form, or as its menu item.
void TestFormHistorique::iconButtonsAreNamed()
{
    FormBench bench(Kind::History, {}, QStringLiteral("L"), QStringLiteral("7440"), QStringLiteral("307/xxx"));
    const QMap<QString, QString> expected{
        {QStringLiteral("ExitBtn"), QStringLiteral("Quitter")},
        {QStringLiteral("SpeedButton_ouvrir"), QStringLiteral("Ouvrir")},
        {QStringLiteral("SpeedButton_enregistre"), QStringLiteral("Enregistrer")},
        {QStringLiteral("SpeedButton_imprime"), QStringLiteral("Imprimer")},
        {QStringLiteral("SpeedButton_Efface"), QStringLiteral("Effacer")},
        {QStringLiteral("SpeedButton_Police"), QStringLiteral("Police")},
        {QStringLiteral("SpeedButton_recherche"), QStringLiteral("Chercher")},
        {QStringLiteral("SpeedButton_IP"), QStringLiteral("TCP/IP")},
    };
    QCOMPARE(IconButtonNames(*bench.form), expected);
}

void TestFormHistorique::readOut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("connexion");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("history, pseudo-terminal") << int(Kind::History) << "" << "form_historique_releve.png";
    QTest::newRow("recorder, TCP/IP") << int(Kind::Recorder) << "L" << "form_cei_releve.png";
}

// A log of several hundred lines under the heading, the end message, the
// form idle again and the TCP/IP connection closed; the log unsaved, so
// Save is offered. A second read-out starts the view again.
void TestFormHistorique::readOut()
{
    QFETCH(int, kind);
    QFETCH(QString, connexion);
    QFETCH(QString, screenshot);
    const QList<QByteArray> logLines = NumberedLog(520);
    FormBench bench(Kind(kind), logLines, connexion);
    TForm_releve &form = *bench.form;
    QList<int> gauge;
    QObject::connect(&form.readout(), &Readout::progressed, &form, [&] {
        gauge << form.Gauge_progression->value();
        if (gauge.size() == 1) {
            QCOMPARE(form.Label_progression->text(), QStringLiteral("Connexion établie, transfert en cours"));
            QCOMPARE(form.Button_connect->text(), QStringLiteral("&Stop"));
            QVERIFY(form.Button_connect->isEnabled());
        }
    });
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{form.kind().endMessage});
    QCOMPARE(bench.messages.messages.first().kind, ui::MessageKind::Information);
    QCOMPARE(form.lines(), bench.header(form.kind().headerPrefix) + Texts(logLines));
    // The gauge stops at its end for a log longer than it.
    QCOMPARE(gauge.mid(0, 3), (QList<int>{1, 2, 3}));
    QCOMPARE(gauge.last(), 500);
    QCOMPARE(form.Gauge_progression->value(), 0);
    QCOMPARE(form.Label_progression->text(), QStringLiteral("Attente de connexion."));
    QCOMPARE(form.Button_connect->text(), QStringLiteral("&Connexion"));
    QVERIFY(form.Button_connect->isEnabled());
    QVERIFY(form.SpeedButton_enregistre->isEnabled());
    QVERIFY(form.SpeedButton_imprime->isEnabled());
    QVERIFY(!form.SpeedButton_ouvrir->isEnabled());
    if (!connexion.isEmpty())
        QTRY_VERIFY(!bench.central.hasClient());
    bench.screenshot(screenshot);

    bench.messages.clear();
    bench.log = SimulatedReadoutLog(quint8(form.kind().log), NumberedLog(3));
    QVERIFY(bench.connectAndWait());
    QCOMPARE(form.lines(), bench.header(form.kind().headerPrefix) + Texts(NumberedLog(3)));
}

// A log of no line still makes a new read-out, its heading: Save is offered
// and closing asks.
void TestFormHistorique::emptyLog()
{
    FormBench bench(Kind::Recorder, {});
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Fin de Réception contrôleur"});
    const QStringList heading = bench.header(QStringLiteral("Relevé contrôleur du "));
    QCOMPARE(bench.form->lines(), heading);
    QVERIFY(bench.form->SpeedButton_enregistre->isEnabled() && bench.form->Enregistrer->isEnabled());
    bench.messages.clear();
    bench.messages.answers = {ui::Answer::Yes};
    bench.form->ExitBtnClick();
    QCOMPARE(bench.messages.texts(), QStringList{"Enregistrer contrôleur enregistreur ?"});
    QCOMPARE(LoadReadoutLog(bench.filePath()), heading);
}

// Three requests without a reply: the failure message, and the lines read
// so far stay in the view.
void TestFormHistorique::failureKeepsTheLines()
{
    const QList<QByteArray> logLines = NumberedLog(6);
    FormBench bench(Kind::History, logLines);
    for (int frame = 4; frame <= 6; ++frame)
        bench.central.setMisbehaviourAt(frame, SimulatedCentral::Misbehaviour::Silence);
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{"Erreur Réception Historique"});
    QCOMPARE(bench.messages.messages.first().kind, ui::MessageKind::Error);
    QCOMPARE(bench.form->lines(), bench.header(QStringLiteral("Relevé historique du ")) + Texts(logLines.mid(0, 3)));
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion."));
    QCOMPARE(bench.log.requests(), (QList<quint8>{0x10, 0x11, 0x11, 0x11, 0x12, 0x12}));
}

// A CR or LF the central sends inside a line leaves it one line, in the
// view as in the saved file.
void TestFormHistorique::lineEndsInsideALine()
{
    FormBench bench(Kind::History, {"Porte\rouverte", "zone\n3", "a\r\nb"});
    QVERIFY(bench.connectAndWait());
    const QStringList shown{"Porte ouverte", "zone 3", "a  b"};
    QCOMPARE(bench.form->lines(), bench.header(QStringLiteral("Relevé historique du ")) + shown);
    QTest::mouseClick(bench.form->SpeedButton_enregistre, Qt::LeftButton);
    QVERIFY(ReadBytes(bench.filePath()).endsWith("\r\n\r\nPorte ouverte\r\nzone 3\r\na  b\r\n"));
    QCOMPARE(LoadReadoutLog(bench.filePath()), bench.form->lines());
}

// Closing with unsaved lines asks; "&Oui" saves the log, "&Non" leaves the
// file alone; a save that fails keeps the form open with its lines.
void TestFormHistorique::closingAsksToSave()
{
    FormBench bench(Kind::History, NumberedLog(4));
    QVERIFY(bench.connectAndWait());
    const QStringList lines = bench.form->lines();
    bench.messages.clear();

    // The site folder cannot take the file: the form stays open.
    QFile::remove(bench.filePath());
    QVERIFY(QDir().mkdir(bench.filePath()));
    bench.messages.answers = {ui::Answer::Yes};
    bench.form->ExitBtnClick();
    QCOMPARE(bench.messages.texts().size(), 2);
    QCOMPARE(bench.messages.texts().first(), QStringLiteral("Enregistrer Historique ?"));
    QVERIFY(bench.messages.texts().last().startsWith(QStringLiteral("Écriture impossible : HISTO.TXT")));
    QVERIFY(bench.form->isVisible());
    QCOMPARE(bench.form->lines(), lines);
    QVERIFY(QDir().rmdir(bench.filePath()));

    bench.messages.clear();
    bench.messages.answers = {ui::Answer::Yes};
    bench.form->ExitBtnClick();
    QCOMPARE(bench.messages.texts(), QStringList{"Enregistrer Historique ?"});
    QCOMPARE(bench.messages.messages.first().buttons, ui::Buttons::YesNo);
    QVERIFY(!bench.form->isVisible());
    QCOMPARE(LoadReadoutLog(bench.filePath()), lines);

    // Reopened, nothing unsaved: no question.
    bench.form = std::make_unique<TForm_historique>(nullptr, bench.environment, LogPrinter());
    ShowForm(*bench.form);
    bench.messages.clear();
    QTest::mouseClick(bench.form->SpeedButton_ouvrir, Qt::LeftButton);
    QCOMPARE(bench.form->lines(), lines);
    bench.form->ExitBtnClick();
    QVERIFY(bench.messages.texts().isEmpty());
}

// Open reads the file (an older rich-text one too), Clear empties the view
// and leaves nothing to save, Save writes the view as Windows-1252 text.
void TestFormHistorique::openClearAndSave()
{
    FormBench bench(Kind::Recorder, {});
    TForm_releve &form = *bench.form;
    QFile file(bench.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\par Relev\\'e9 contr\\'f4leur du 01/12/2026\\par\\par "
               "Porte ouverte\\par}");
    file.close();
    QTest::mouseClick(form.SpeedButton_ouvrir, Qt::LeftButton);
    QCOMPARE(form.lines(), (QStringList{"", "Relevé contrôleur du 01/12/2026", "", "Porte ouverte"}));
    QVERIFY(!form.SpeedButton_enregistre->isEnabled());
    QVERIFY(!form.SpeedButton_ouvrir->isEnabled());
    QVERIFY(form.SpeedButton_Efface->isEnabled() && form.SpeedButton_imprime->isEnabled());

    QTest::mouseClick(form.SpeedButton_Efface, Qt::LeftButton);
    QVERIFY(form.lines().isEmpty());
    QVERIFY(!form.SpeedButton_enregistre->isEnabled());
    QVERIFY(form.SpeedButton_ouvrir->isEnabled());

    bench.log = SimulatedReadoutLog(0xD2, {"Porte ouverte", "Porte ferm\xE9"
                                                            "e"});
    QVERIFY(bench.connectAndWait());
    QTest::mouseClick(form.SpeedButton_enregistre, Qt::LeftButton);
    const QString heading = bench.header(QStringLiteral("Relevé contrôleur du ")).at(1);
    QCOMPARE(ReadBytes(bench.filePath()),
             "\r\n" + heading.toLatin1() + "\r\n\r\nPorte ouverte\r\nPorte ferm\xE9" + "e\r\n");
    QVERIFY(!form.SpeedButton_enregistre->isEnabled());
    form.ExitBtnClick();
    QCOMPARE(bench.messages.texts(), QStringList{"Fin de Réception contrôleur"});
}

// A missing or unreadable file is reported in French and the view keeps
// what it showed.
void TestFormHistorique::fileErrorsLeaveTheView()
{
    FormBench bench(Kind::History, {});
    QFile::remove(bench.filePath());
    QTest::mouseClick(bench.form->SpeedButton_ouvrir, Qt::LeftButton);
    QCOMPARE(bench.messages.texts(), QStringList{"Lecture impossible : HISTO.TXT (fichier introuvable)"});
    QVERIFY(bench.form->lines().isEmpty());
}

// Find looks from the selection down to the end: a word only above it is
// not found, the caret goes to the start without a message, and the next
// Find finds it. Copy takes the whole log, however long.
void TestFormHistorique::copyAndFind()
{
    FormBench bench(Kind::History, {});
    QStringList lines;
    for (int n = 0; n < 2000; ++n)
        lines << QStringLiteral("%1 Ligne de relevé assez longue pour dépasser la limite").arg(n, 4, 10, QChar('0'));
    SaveReadoutLog(bench.filePath(), lines);
    TForm_releve &form = *bench.form;
    QTest::mouseClick(form.SpeedButton_ouvrir, Qt::LeftButton);
    QTest::mouseClick(form.SpeedButton_recherche, Qt::LeftButton);
    QVERIFY(form.FindDialog->isVisible());
    const auto find = [&form](const QString &word) {
        form.FindDialog->Edit_mot->setText(word);
        QTest::mouseClick(form.FindDialog->Button_suivant, Qt::LeftButton);
        return form.RichEdit->textCursor();
    };
    QCOMPARE(find(QStringLiteral("1500 Ligne")).selectedText(), QStringLiteral("1500 Ligne"));
    QTextCursor caret = find(QStringLiteral("0007 Ligne"));
    QVERIFY(!caret.hasSelection());
    QCOMPARE(caret.position(), 0);
    QCOMPARE(find(QStringLiteral("0007 Ligne")).selectedText(), QStringLiteral("0007 Ligne"));
    // Letter case counts.
    caret = find(QStringLiteral("ligne"));
    QVERIFY(!caret.hasSelection());
    QCOMPARE(caret.position(), 0);
    QVERIFY(bench.messages.texts().isEmpty());

    form.Copier->trigger();
    QVERIFY(lines.join('\n').size() > 65000);
    QCOMPARE(QApplication::clipboard()->text(), lines.join('\n'));
}

void TestFormHistorique::headingDate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::newRow("history") << int(Kind::History) << "Relevé historique du ";
    QTest::newRow("recorder") << int(Kind::Recorder) << "Relevé contrôleur du ";
}

// The heading's date as the view shows it, the file keeps it (Windows-1252)
// and the printed read-out gives it.
void TestFormHistorique::headingDate()
{
    QFETCH(int, kind);
    QFETCH(QString, heading);
    FormBench bench(Kind(kind), {"Porte ouverte"});
    QVERIFY(bench.connectAndWait());
    const QString expected = bench.header(heading).at(1);
    QCOMPARE(bench.form->lines().value(1), expected);
    QTest::mouseClick(bench.form->SpeedButton_enregistre, Qt::LeftButton);
    QCOMPARE(ReadBytes(bench.filePath()), "\r\n" + expected.toLatin1() + "\r\n\r\nPorte ouverte\r\n");
    QTest::mouseClick(bench.form->SpeedButton_imprime, Qt::LeftButton);
    QCOMPARE(bench.output.printed.size(), 1);
    QCOMPARE(PrintedLines(bench.output.printed[0]), (QStringList{"", expected, "", "Porte ouverte"}));
}

void TestFormHistorique::print()
{
    FormBench bench(Kind::Recorder, NumberedLog(3));
    QVERIFY(bench.connectAndWait());
    QTest::mouseClick(bench.form->SpeedButton_imprime, Qt::LeftButton);
    QCOMPARE(bench.output.printedTitles(), QStringList{"Impression relevé contrôleur."});
    QCOMPARE(PrintedLines(bench.output.printed[0]), bench.form->lines());
}

// Without a printer the read-out may be looked at in the preview, which
// opens over the form with its page readable.
void TestFormHistorique::printPreviewWithoutPrinter()
{
    FormBench bench(Kind::History, NumberedLog(80));
    QVERIFY(bench.connectAndWait());
    bench.output.printerInstalled = false;
    bench.output.showsPreview = true;
    bench.messages.clear();
    bench.messages.answers = {ui::Answer::Yes};
    bool checked = false;
    WhenModalShown([&](QWidget *preview) {
        QTRY_COMPARE(PreviewFaults(preview, bench.form.get()), QStringList());
        checked = true;
        preview->close();
    });
    QTest::mouseClick(bench.form->SpeedButton_imprime, Qt::LeftButton);
    QVERIFY(checked);
    QCOMPARE(bench.messages.texts(), QStringList{"Aucune imprimante n'est installée.\nPrévisualiser le relevé ?"});
    QCOMPARE(bench.output.previews.size(), 1);
    QVERIFY(bench.output.printed.isEmpty());
}

void TestFormHistorique::modemCallEnds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("connectShown");
    QTest::newRow("history hides Connexion") << int(Kind::History) << false;
    QTest::newRow("recorder enables it") << int(Kind::Recorder) << true;
}

// Over the remote call's modem session: " A distance", no site password
// asked, the log read at the modem address; when the call ends, the
// history form hides its Connexion button and the recorder enables its.
void TestFormHistorique::modemCallEnds()
{
    QFETCH(int, kind);
    QFETCH(bool, connectShown);
    ModemCall call;
    SimulatedReadoutLog log(kind == int(Kind::History) ? 0xD1 : 0xD2, NumberedLog(30));
    log.serve(call.central);
    FormBench bench(Kind(kind), {}, {}, QStringLiteral("7440"), QStringLiteral("307/xxx"), false);
    QVERIFY(bench.form->Radio_distance->isChecked());
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.messages.texts(), QStringList{bench.form->kind().endMessage});
    QCOMPARE(bench.form->lines().mid(3), Texts(NumberedLog(30)));
    QCOMPARE(quint8(call.central.receivedFrames().last()[2]), ModemFrameAddress);

    // The call ends during a second read-out.
    log = SimulatedReadoutLog(quint8(bench.form->kind().log), NumberedLog(400));
    QObject::connect(&bench.form->readout(), &Readout::progressed, bench.form.get(), [](int count) {
        if (count == 20)
            ModemSession::instance().end();
    });
    QVERIFY(bench.connectAndWait());
    QCOMPARE(bench.form->Button_connect->isVisible(), connectShown);
    QCOMPARE(bench.form->Button_connect->isEnabled(), true);
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
    QCOMPARE(bench.form->lines().size(), 3 + 20); // the reply that came as the call ended is kept
}

VARNELIS_UI_TEST_MAIN(TestFormHistorique)
#include "test_form_historique.moc"
