// The pace of the lines on the monitoring connection, with the sub-forms
// opened by the monitoring form's buttons on the largest site, against the
// simulated central's monitoring side reading its connection at once or
// late: every line alone in its read and in order, every command carried
// out, the closing display telling how many commands remain.

#include "supervision/display_widgets.h"
#include "supervision/form_cde_secteur.h"
#include "supervision/form_cde_sorties.h"
#include "supervision/monitored_central.h"
#include "support/gui_test_main.h"
#include "support/modal_driver.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

class TestSupervisionPace : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoteSessionFlag = 0; }
    void commandsWaitingAtTheClose_data();
    void commandsWaitingAtTheClose();
    void commandsAtTheRoundsEnd();
    void openingAfterTheTestLine_data();
    void openingAfterTheTestLine();
};

// Commands confirmed and the display closed at once, at the program's own
// pace. With the session up the display stays, telling how many remain to
// be sent, until the last has gone: each reaches the central in a read of
// its own, in order, with nothing between them, also at a central that reads
// its connection late, which carries out every one. With the session gone
// the box lists them and nothing goes.
void TestSupervisionPace::commandsWaitingAtTheClose_data()
{
    QTest::addColumn<bool>("sectors"); // else outputs
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sessionUp");
    QTest::addColumn<int>("readDelay"); // how late the central reads its connection, in ms
    QTest::newRow("1 output, session up") << false << 1 << true << 0;
    QTest::newRow("3 outputs, central reading 400 ms late") << false << 3 << true << 400;
    QTest::newRow("2 sectors, central reading 150 ms late") << true << 2 << true << 150;
    QTest::newRow("8 sectors, central reading 400 ms late") << true << 8 << true << 400;
    QTest::newRow("1 output, session gone") << false << 1 << false << 0;
    QTest::newRow("2 sectors, session gone") << true << 2 << false << 0;
    QTest::newRow("8 sectors, session gone") << true << 8 << false << 0;
}

void TestSupervisionPace::commandsWaitingAtTheClose()
{
    QFETCH(bool, sectors);
    QFETCH(int, count);
    QFETCH(bool, sessionUp);
    QFETCH(int, readDelay);
    MonitoredCentral monitored;
    monitored.form->setDisplayDelays({});
    monitored.central.setReadDelayMs(readDelay);
    // The central's sectors are disarmed, armed total, partial, with exclusion, and again.
    QByteArrayList bodies;
    QStringList texts;
    for (int k = 0; k < count; ++k) {
        if (sectors) {
            const bool disarmed = k % 4 == 0;
            bodies << (disarmed ? "183402" : "181402") + QByteArray::number(k).rightJustified(2, '0') + "000";
            texts << (disarmed ? u"Marche totale, Secteur "_s : u"Arrêt, Secteur "_s) + QString::number(k + 1);
        } else {
            bodies << "18152000" + QByteArray::number(k + 1).rightJustified(3, '0');
            texts << u"Activer sortie 00"_s + QString::number(k + 1);
        }
    }
    const auto remaining = [](int left) {
        return u"Envoi des commandes en attente : %1."_s.arg(left);
    };
    qsizetype before = -1;
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<QDialog *>(modal);
        QVERIFY(form);
        monitored.recorder.answers = QList<ui::Answer>(count, ui::Answer::Yes);
        QToolButton *exit = nullptr;
        QLabel *link = nullptr;
        if (auto *sectorForm = qobject_cast<TForm_Cde_Secteur *>(form)) {
            QTRY_COMPARE_WITH_TIMEOUT(sectorForm->display().PollStep(), int(SectorDisplay::AllAsked), 20000);
            // A new round: the commands wait for its end.
            sectorForm->SpeedButton_Rafraichir->click();
            for (int s = 0; s < count; ++s)
                sectorForm->rows[size_t(s)].CheckBox_MES->click();
            exit = sectorForm->ExitBtn;
            link = sectorForm->Label_CmdInd_Etat_Secteur;
        } else {
            auto *outputForm = qobject_cast<TForm_Cde_Sorties *>(form);
            QVERIFY(outputForm);
            QTRY_VERIFY_WITH_TIMEOUT(outputForm->display().laidOut(), 20000);
            for (int k = 1; k <= count; ++k)
                emit outputForm->Shape_S[size_t(k)]->pressed();
            exit = outputForm->ExitBtn;
            link = outputForm->Label_NoAnswer;
        }
        QCOMPARE(monitored.recorder.messages.size(), count);
        before = monitored.side.bodies.size();
        if (!sessionUp) {
            monitored.central.dropConnection();
            QTRY_COMPARE_WITH_TIMEOUT(link->text(), u"Connexion perdue."_s, 20000);
            QCOMPARE(monitored.recorder.messages.size(), count + 1);
            QCOMPARE(monitored.recorder.messages.last().text,
                     u"Connexion perdue, commandes non envoyées à la centrale :\n"_s + texts.join(u'\n'));
        }
        shown = true;
        exit->click();
        if (!sessionUp) {
            QVERIFY(!form->isVisible());
            return;
        }
        QVERIFY(form->isVisible());
        QVERIFY(!exit->isEnabled());
        QCOMPARE(link->text(), remaining(count));
        QVERIFY(link->isVisible());
        QVERIFY(link->fontMetrics().horizontalAdvance(link->text()) <= link->contentsRect().width());
        QVERIFY(form->rect().contains(QRect(link->mapTo(form, QPoint()), link->size())));
        // The count goes down as they go; the last one left is told too.
        if (count > 1) {
            QTRY_COMPARE_WITH_TIMEOUT(link->text(), remaining(1), 60000);
            QVERIFY(!exit->isEnabled());
        }
    });
    if (sectors)
        monitored.form->SpeedButton_Cde_Secteur->click();
    else
        monitored.form->SpeedButton_Sorties->click();
    QVERIFY(shown);
    if (sessionUp) {
        QTRY_COMPARE_WITH_TIMEOUT(Commands(monitored.side).size(), count, 60000);
        // A test line that went before the close may come first; nothing else.
        QByteArrayList received = monitored.side.bodies.mid(before);
        received.removeAll("18160201001");
        QCOMPARE(received, bodies);
        if (sectors)
            for (int k = 0; k < count; ++k)
                QCOMPARE(monitored.side.sectors[k].state, k % 4 == 0 ? 2 : 1);
    } else {
        QTest::qWait(3 * MonitoringPollDelays{}.tick);
        QCOMPARE(monitored.side.bodies.size(), before);
        QCOMPARE(monitored.recorder.messages.size(), count + 1);
    }
    QCOMPARE(monitored.side.joinedReads, QByteArrayList());
    QCOMPARE(monitored.side.badLines, 0);
}

// Eight sector commands confirmed during a round, at a central that reads
// its connection 400 ms late: with the display open they go at the round's
// end, each in a read of its own and in order, and the central carries out
// every one; the next round shows it.
void TestSupervisionPace::commandsAtTheRoundsEnd()
{
    MonitoredCentral monitored;
    monitored.central.setReadDelayMs(400);
    monitored.recorder.answers = QList<ui::Answer>(SectorDisplay::Sectors, ui::Answer::Yes);
    QByteArrayList bodies;
    for (int s = 0; s < SectorDisplay::Sectors; ++s)
        bodies << (s % 4 == 0 ? "183402" : "181402") + QByteArray::number(s).rightJustified(2, '0') + "000";
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Secteur *>(modal);
        QVERIFY(form);
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(SectorDisplay::AllAsked), 20000);
        form->SpeedButton_Rafraichir->click();
        for (int s = 0; s < SectorDisplay::Sectors; ++s)
            form->rows[size_t(s)].CheckBox_MES->click();
        QTRY_COMPARE_WITH_TIMEOUT(Commands(monitored.side), bodies, 60000);
        // Carried out, and reported by the next round.
        QTRY_VERIFY_WITH_TIMEOUT(form->rows[7].CheckBox_MES->isVisible(), 20000);
        for (int s = 0; s < SectorDisplay::Sectors; ++s) {
            QCOMPARE(monitored.side.sectors[s].state, s % 4 == 0 ? 2 : 1);
            QTRY_COMPARE_WITH_TIMEOUT(form->display().sector(s).state, s % 4 == 0 ? 2 : 1, 20000);
        }
        const qsizetype first = monitored.side.bodies.indexOf(bodies.first());
        QCOMPARE(monitored.side.bodies.mid(first, bodies.size()), bodies);
        QCOMPARE(monitored.side.bodies[first - 1], "18140707000"_ba);
        shown = true;
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Cde_Secteur->click();
    QVERIFY(shown);
}

// A display opened just after the monitoring form's test line, at a
// central that reads its connection 150 ms late: the display's first line
// waits for the test line's time-out and comes in a read of its own.
void TestSupervisionPace::openingAfterTheTestLine_data()
{
    QTest::addColumn<bool>("sectors"); // else outputs
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("sector commands") << true << "18140700000"_ba;
    QTest::newRow("output tests") << false << "18153401001"_ba;
}

void TestSupervisionPace::openingAfterTheTestLine()
{
    QFETCH(bool, sectors);
    QFETCH(QByteArray, first);
    MonitoredCentral monitored;
    monitored.central.setReadDelayMs(150);
    // The test line goes the keep-alive's interval after the login.
    QTRY_VERIFY_WITH_TIMEOUT(monitored.form->session().unansweredFor() >= 0, 20000);
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        QTRY_COMPARE_WITH_TIMEOUT(monitored.side.bodies.size(), 2, 20000);
        shown = true;
        static_cast<QDialog *>(modal)->done(QDialog::Rejected);
    });
    if (sectors)
        monitored.form->SpeedButton_Cde_Secteur->click();
    else
        monitored.form->SpeedButton_Sorties->click();
    QVERIFY(shown);
    QCOMPARE(monitored.side.bodies, (QByteArrayList{"18160201001", first}));
}

VARNELIS_UI_TEST_MAIN(TestSupervisionPace)
#include "test_supervision_pace.moc"
