// The four sub-forms of the monitoring form, opened by its buttons on the
// largest site, against the simulated central's monitoring side: what each
// draws, the confirmations of the commands, and the history meanwhile.
// With SUPERVISION_SCREENSHOTS naming a folder, each form is saved there.

#include "supervision/display_widgets.h"
#include "supervision/form_cde_secteur.h"
#include "supervision/form_cde_sorties.h"
#include "supervision/form_exm.h"
#include "supervision/form_module.h"
#include "supervision/monitored_central.h"
#include "support/gui_test_main.h"
#include "support/modal_driver.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace {

// What keeps an input's name from showing whole: a label narrower than its
// text, a label past its panel's edge, panels over one another or past the
// form's edge. One line per fault.
QStringList NamesCutShort(const TForm_EXM &form)
{
    // Faults are collected in the order panels and labels are found. The caller joins them one per
    // line into its failure message, so an empty list means every name shows whole.
    QStringList faults;
    QList<QWidget *> panels;
    // Only visible panels are kept, so panels left hidden for absent modules are never reported as
    // overlapping or out of bounds. The anchored pattern takes Panel_CENT and Panel_EXM followed
    // by digits, nothing longer.
    for (QWidget *panel : form.findChildren<QWidget *>(QRegularExpression(u"^Panel_(CENT|EXM\\d+)$"_s)))
        if (panel->isVisible())
            panels << panel;
    // Each panel is checked against the form and against every other kept panel, so an overlapping
    // pair is reported twice, once from each side.
    for (QWidget *panel : panels) {
        // A widget's geometry is in its parent's coordinates, so comparing it with the form's own
        // rectangle holds for panels placed directly on the form.
        if (!form.rect().contains(panel->geometry()))
            faults << panel->objectName() + u" past the form's edge"_s;
        // The pointer comparison skips the panel itself, whose geometry would always intersect its
        // own.
        for (QWidget *other : panels)
            if (other != panel && other->geometry().intersects(panel->geometry()))
                faults << panel->objectName() + u" over "_s + other->objectName();
        // Only the input name labels inside this panel are measured, and their geometry is
        // compared with the panel's rectangle, not the form's.
        for (QLabel *label : panel->findChildren<QLabel *>(QRegularExpression(u"^Label_E\\d+$"_s))) {
            if (!panel->rect().contains(label->geometry()))
                faults << label->objectName() + u" past its panel's edge"_s;
            // Text wider than the label's contents rectangle, which lies inside its frame and
            // margins, is drawn cut, even if the label sits wholly inside its panel.
            if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                faults << label->objectName() + u" cuts \""_s + label->text() + u"\""_s;
        }
    }
    return faults;
}

// Does nothing unless the environment variable names a folder, so an ordinary run writes no files.
void Screenshot(QWidget *form, const QString &name)
{
    const QString folder = qEnvironmentVariable("SUPERVISION_SCREENSHOTS");
    // A failed save is recorded as a failure, but QVERIFY only returns from this helper, so the
    // calling test goes on with its checks.
    if (!folder.isEmpty())
        QVERIFY(form->grab().save(folder + '/' + name + u".png"_s));
}

} // namespace

// Each private slot is a test function that QtTest runs in turn. A slot ending in _data supplies
// the rows its namesake runs once per row.
class TestSupervisionForms : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function and before each data row, so no test starts with
    // the flag a previous one left set.
    void init() { RemoteSessionFlag = 0; }
    void inputDisplay();
    void inputPanelsOfTwoModules();
    void moduleStates();
    void sectorCommands_data();
    void sectorCommands();
    void sectorsSilenceHidesNoRow();
    void outputTests();
    void outputCommandsGoBeforeTheClose();
    void sectorCommandsGoBeforeTheClose();
    void secondPressOnAWaitingOutput();
    void commandsOfALostSession();
    void lossShownInTheDisplay_data();
    void lossShownInTheDisplay();
    void lossShownInTheStateDisplays_data();
    void lossShownInTheStateDisplays();
    void silenceIsShown();
};

void TestSupervisionForms::inputDisplay()
{
    // The simulated central, its monitoring side, the monitoring form and the message recorder are
    // rebuilt for each test, so side changes made here reach only this test.
    MonitoredCentral monitored;
    // Names as installers give them, and the widest of the longest a central
    // sends, on the central and on the last module.
    const QByteArray names[] = {"PORTE ENTREE SALON", "FEN\xCATRE S\xC9JOUR SUD", "GARDE PORTAIL NORD",
                                QByteArray(19, 'W'), QByteArray(19, '@')};
    // Each name goes on input n and on input 127 - n, both the central's first inputs and the last
    // module's last. For n = 0 that is inputs 0 and 127, which the check on Label_E[127] below
    // relies on.
    for (size_t n = 0; n < std::size(names); ++n) {
        monitored.side.inputs[n].label = names[n];
        monitored.side.inputs[127 - n].label = names[n];
    }
    // The click below blocks until the modal form closes, so this flag shows afterwards that the
    // callback really ran.
    bool shown = false;
    // The callback runs while the modal form is shown, inside the button's click. A failing check
    // inside it returns only from the lambda, which is why shown is checked after the click.
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_EXM *>(modal);
        QVERIFY(form);
        QCOMPARE(form, Form_EXM);
        // Each sub-form sets its own number while open: 101 here, 102 for modules, 103 for sectors
        // and 104 for outputs. It falls back to 0 once closed.
        QCOMPARE(monitored.form->ActiveSubForm(), 101);
        // Labels and colours are checked only after the poll reaches Idle, once every state
        // requested for this form has been applied.
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(InputDisplay::Idle), 20000);
        QCOMPARE(form->windowTitle(), u"Affichage des entrées, Varnelis 7441 307/xxx"_s);
        // Sixteen panels, four to a row: the form grows by three rows.
        const QSize slot = form->panelSlot();
        // Four rows of slots in all, since sixteen panels at four to a row fill four. The 40 above
        // the first row and the 34 below match the margins the other forms use.
        QCOMPARE(form->height(), 3 * slot.height() + 40 + slot.height() + 34);
        // Panel 15 is the last of row 3 and column 3, placed from the 8 and 40 origin that the
        // two-module test also checks.
        QCOMPARE(form->Panel_EXM[15]->pos(), QPoint(8 + slot.width() * 3, 40 + slot.height() * 3));
        // Input 9 was given no name, so it shows its default, numbered from one: index 9 gives
        // "Zone 10".
        QCOMPARE(form->Label_E[9]->text(), u"Zone 10"_s);
        QCOMPARE(form->Label_E[1]->text(), u"FENÊTRE SÉJOUR SUD"_s);
        QVERIFY(form->Label_E[1]->toolTip().contains(u"FENÊTRE SÉJOUR SUD"_s));
        QCOMPARE(form->Label_E[127]->text(), u"PORTE ENTREE SALON"_s);
        // The layout check runs on the names just set, including the 19-character ones, which are
        // the widest ones checked here.
        const QStringList cut = NamesCutShort(*form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        QVERIFY(form->Label_E[9]->toolTip().contains(u"SECTEUR 2"_s));
        QCOMPARE(form->Shape_E[0]->colour(), InputDisplay::StateColour(form->display().input(0).stateClass));
        QCOMPARE(form->Shape_E[0]->colour(), QColor(0xC0, 0xC0, 0xC0)); // balanced, nibble 1: closed
        QVERIFY(!form->Label_Progress->isVisible());
        Screenshot(form, u"inputs"_s);
        // The central's lines meanwhile reach the history; an input change
        // asks the states again and stays out of it.
        const qsizetype asked = monitored.side.bodies.size();
        monitored.central.writeRaw("1234 H #event input 12");
        // Asked at the next tick, or once the time-out of a test line just gone has passed.
        QTRY_VERIFY_WITH_TIMEOUT(monitored.side.bodies.size() > asked, 20000);
        // The new request must be the first one sent after the event line, and no other line may
        // go before it.
        QCOMPARE(monitored.side.bodies[asked], "18160501001"_ba);
        monitored.central.writeRaw("1234 H 14/12 10:05 Arret secteur 1");
        // The history must hold exactly this line, without the prefix the central sent. This also
        // proves that the input event line written before it never reached the history.
        QTRY_COMPARE(monitored.form->RichEdit_Monitoring->toPlainText(),
                     u"14/12 10:05 Arret secteur 1"_s);
        // The tamper view: repainted, from the identification.
        form->RadioButton_Tamper->click();
        // Switching to the tamper view turns the shapes white at once, before any reply; they take
        // their colour again only after the poll comes back to Idle.
        QCOMPARE(form->Shape_E[0]->colour(), QColor(Qt::white));
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(InputDisplay::Idle), 20000);
        QCOMPARE(form->Shape_E[0]->colour(), QColor(0xFF, 0x00, 0x00));
        QVERIFY(monitored.side.bodies.contains("18160701002"_ba));
        shown = true;
        // Closing from inside the callback ends the modal form, which lets the click in the test
        // body return.
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Entrees->click();
    QVERIFY(shown);
    // The global form pointer is cleared when the form closes, so no later code can reach a
    // deleted form.
    QCOMPARE(Form_EXM, nullptr);
    QCOMPARE(monitored.form->ActiveSubForm(), 0);
}

void TestSupervisionForms::inputPanelsOfTwoModules()
{
    MonitoredCentral monitored;
    // Every module is marked absent first, so only the two set afterwards are present.
    monitored.side.present.fill(false);
    monitored.side.setModulePresent(3);
    monitored.side.setModulePresent(5);
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_EXM *>(modal);
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(InputDisplay::Idle), 20000);
        const QSize slot = form->panelSlot();
        // Three panels fit in one row, so the height is one slot plus the same 40 and 34 margins.
        QCOMPARE(form->height(), 40 + slot.height() + 34);
        QCOMPARE(form->Panel_CENT->pos(), QPoint(8, 40));
        // Panels are packed by presence, not by module number: module 3 takes the second column
        // and module 5 the third, right after it.
        QCOMPARE(form->Panel_EXM[3]->pos(), QPoint(8 + slot.width(), 40));
        QCOMPARE(form->Panel_EXM[5]->pos(), QPoint(8 + 2 * slot.width(), 40));
        // Module 4 is absent, so its panel stays hidden rather than leaving a gap in the row.
        QVERIFY(form->Panel_EXM[3]->isVisible() && !form->Panel_EXM[4]->isVisible());
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Entrees->click();
}

void TestSupervisionForms::moduleStates()
{
    MonitoredCentral monitored;
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Module *>(modal);
        QVERIFY(form);
        QCOMPARE(monitored.form->ActiveSubForm(), 102);
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(ModuleDisplay::Pause), 20000);
        QCOMPARE(form->windowTitle(), u"Affichage états des modules, Varnelis 7441 307/xxx"_s);
        // 35 panels, eight to a row.
        QCOMPARE(form->height(), 4 * 112 + 186);
        QCOMPARE(form->panel(8)->pos(), QPoint(8, 152));
        // Panel 34 is 4 * 8 + 2, so it sits in row 4, column 2: x = 8 + 160 and y = 40 + 448.
        QCOMPARE(form->panel(34)->pos(), QPoint(8 + 80 * 2, 40 + 112 * 4));
        QCOMPARE(form->shape(3, ModuleDisplay::Dialogue)->colour(), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(form->shape(3, ModuleDisplay::Dialogue)->objectName(), u"Shape_Clav3_TX"_s);
        QCOMPARE(form->shape(12, ModuleDisplay::Tamper)->objectName(), u"Shape_EXM04_AS"_s);
        QVERIFY(form->shape(12, ModuleDisplay::Tamper)->toolTip().contains(u"Autoprotection"_s));
        QCOMPARE(form->shape(14, ModuleDisplay::Supply)->colour(), QColor(Qt::white));
        QCOMPARE(form->shape(15, ModuleDisplay::Supply)->colour(), QColor(0x00, 0x00, 0xFF));
        QCOMPARE(form->shape(33, ModuleDisplay::Supply)->objectName(), u"Shape_GSM_Reseau"_s);
        QCOMPARE(form->shape(8, ModuleDisplay::Mains)->colour(), QColor(0xFF, 0x00, 0x00));
        // Panel 0 has no mains shape, and the lookup answers null rather than some other shape.
        QCOMPARE(form->shape(0, ModuleDisplay::Mains), nullptr);
        Screenshot(form, u"modules"_s);
        shown = true;
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Modules->click();
    QVERIFY(shown);
    QCOMPARE(Form_Module, nullptr);
}

void TestSupervisionForms::sectorCommands_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("state"); // the state the central reports for the row's sector; 0 its own
    QTest::addColumn<QString>("radio");
    QTest::addColumn<ui::Answer>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("onItsWay"); // the row's note while the command is on its way
    // Rows count from 0 and the question counts sectors from 1, so row 4 asks about "Secteur 5".
    QTest::newRow("disarmed, partial, yes") << 4 << 0 << u"RadioButton_M_Partielle"_s << ui::Answer::Yes
                                            << u"Marche partielle\nSecteur 5"_s << "18345604000"_ba
                                            << u"Marche partielle : commande en cours"_s;
    // An armed sector offers the disarming whichever arming radio is picked, so the exclusion
    // radio still leads to "Arrêt".
    QTest::newRow("armed, whatever the arming, yes") << 1 << 0 << u"RadioButton_M_Exclus"_s << ui::Answer::Yes
                                                     << u"Arrêt\nSecteur 2"_s << "18140201000"_ba
                                                     << u"Arrêt : commande en cours"_s;
    // Answering No must leave no body sent, so the empty body and note here mean nothing goes to
    // the central.
    QTest::newRow("no") << 0 << 0 << u"RadioButton_M_Totale"_s << ui::Answer::No << u"Marche totale\nSecteur 1"_s
                        << QByteArray() << QString();
    // A state out of 1-4: no icon, and its box offers the disarming.
    QTest::newRow("state 7, yes") << 6 << 7 << u"RadioButton_M_Partielle"_s << ui::Answer::Yes
                                  << u"Arrêt\nSecteur 7"_s << "18140206000"_ba << u"Arrêt : commande en cours"_s;
}

void TestSupervisionForms::sectorCommands()
{
    QFETCH(int, row);
    QFETCH(QString, radio);
    QFETCH(ui::Answer, answer);
    QFETCH(QByteArray, body);
    QFETCH(int, state);
    MonitoredCentral monitored;
    // A state of 0 keeps the state the simulated central already reports for that row; only other
    // values overwrite it.
    if (state != 0)
        monitored.side.sectors[row].state = state;
    // The recorder answers each confirmation with the next queued answer, so this row's single
    // question gets this answer.
    monitored.recorder.answers = {answer};
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Secteur *>(modal);
        QVERIFY(form);
        QCOMPARE(monitored.form->ActiveSubForm(), 103);
        // "Waiting for the states" stands until a sector is reported (the central
        // may already have answered on a busy machine).
        QCOMPARE(form->Label_CmdInd_Etat_Secteur->isVisible(), !form->display().anyReported());
        // Sector 7 is the last one asked in a round, so once it is reported every row has its
        // state.
        QTRY_VERIFY_WITH_TIMEOUT(form->display().sector(7).reported, 20000);
        QVERIFY(!form->Label_CmdInd_Etat_Secteur->isVisible());
        QCOMPARE(form->rows[0].Label_CmdIndS->text(), u"Secteur A"_s);
        QCOMPARE(form->rows[2].Label_CmdIndS->text(), u"Secteur 3"_s);
        QVERIFY(form->rows[0].Image_PtOuvert->isVisible());
        QVERIFY(form->rows[5].Image_Alarme->toolTip().contains(u"Alarme Intrusion"_s));
        QCOMPARE(form->rows[0].Image_EtatCent->toolTip(), u"Secteur à l'arrêt."_s);
        // A disarmed sector's box under "Marche", an armed one's under "Arrêt".
        QCOMPARE(form->rows[0].CheckBox_MES->x(), 320);
        QCOMPARE(form->rows[1].CheckBox_MES->x(), 360);
        // A state outside 1 to 4 still places the box under "Arrêt", but shows no icon, no tooltip
        // and no command note.
        if (state != 0) {
            QCOMPARE(form->rows[size_t(row)].CheckBox_MES->x(), 360);
            QVERIFY(form->rows[size_t(row)].CheckBox_MES->isVisible());
            QVERIFY(form->rows[size_t(row)].Image_EtatCent->pixmap().isNull());
            QCOMPARE(form->rows[size_t(row)].Image_EtatCent->toolTip(), QString());
            QCOMPARE(form->rows[size_t(row)].Label_Commande->text(), QString());
            QVERIFY(!form->rows[size_t(row)].Label_Commande->isVisible());
        }
        // Only the "no" row takes the screenshot, before any press changes the form, so one
        // picture is saved per run.
        if (QTest::currentDataTag() == "no"_L1)
            Screenshot(form, u"sectors"_s);

        // The arming radio is chosen before the box is clicked, since the question and the body
        // depend on it.
        form->findChild<QRadioButton *>(radio)->click();
        form->rows[size_t(row)].CheckBox_MES->click();
        QCOMPARE(monitored.recorder.messages.size(), 1);
        QCOMPARE(monitored.recorder.messages.first().title, u"Confirmation commande"_s);
        QTEST(monitored.recorder.messages.first().text, "question");
        // The box never stays checked: the click only asks the question and, on Yes, queues the
        // command.
        QVERIFY(!form->rows[size_t(row)].CheckBox_MES->isChecked());
        // An empty body is the "no" row: nothing is queued and the box stays in place.
        if (body.isEmpty()) {
            QVERIFY(form->rows[size_t(row)].CheckBox_MES->isVisible());
            QCOMPARE(form->display().sector(row).stage, SectorDisplay::CommandStage::None);
        } else {
            // On its way: no box, the row says so; once the central reports
            // the sector again, the row shows that and the box is back.
            QVERIFY(!form->rows[size_t(row)].CheckBox_MES->isVisible());
            QTEST(form->rows[size_t(row)].Label_Commande->text(), "onItsWay");
            // The row is checked only after the body reaches the central and the sector is
            // reported again, not just after the command is sent.
            QTRY_VERIFY_WITH_TIMEOUT(monitored.side.bodies.contains(body), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(form->display().sector(row).stage, SectorDisplay::CommandStage::None, 20000);
            QVERIFY(!form->rows[size_t(row)].Label_Commande->isVisible());
            QVERIFY(form->rows[size_t(row)].CheckBox_MES->isVisible());
        }
        shown = true;
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Cde_Secteur->click();
    QVERIFY(shown);
}

// With the eight sectors shown, the central's silence is told where it
// covers no other control, in a label wide enough for its text.
void TestSupervisionForms::sectorsSilenceHidesNoRow()
{
    MonitoredCentral monitored;
    monitored.form->setDisplayDelays(ShortTimeout);
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Secteur *>(modal);
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->display().sector(7).reported, 20000);
        // One request per sector is silenced, built from its digit, so whatever sector the round
        // has reached goes unanswered.
        for (char sector = '0'; sector <= '7'; ++sector)
            monitored.side.silentTo.insert("1814070"_ba + sector + "000"_ba);
        QLabel *label = form->Label_CmdInd_Etat_Secteur;
        QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 20000);
        QCOMPARE(label->text(), u"La centrale ne répond pas."_s);
        // The label's place is mapped into form coordinates, so it can be compared with widgets
        // under any parent.
        const QRect place(label->mapTo(form, QPoint()), label->size());
        QVERIFY(form->rect().contains(place));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QStringList covered;
        // The label's own ancestors always contain it, so they are skipped. Only widgets visible
        // within the form count as covering it.
        for (QWidget *other : form->findChildren<QWidget *>())
            if (other != label && other->isVisibleTo(form) && !other->isAncestorOf(label) &&
                place.intersects(QRect(other->mapTo(form, QPoint()), other->size())))
                covered << other->objectName();
        QCOMPARE(covered, QStringList());
        // Each sector name must still show while the silence label is up.
        for (const TForm_Cde_Secteur::SectorRow &row : form->rows)
            QVERIFY(row.Label_CmdIndS->isVisible());
        Screenshot(form, u"sectors_silent"_s);
        shown = true;
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Cde_Secteur->click();
    QVERIFY(shown);
}

void TestSupervisionForms::outputTests()
{
    MonitoredCentral monitored;
    // Every module entry in this state table is zeroed first, then set one by one. The loop below
    // sets entries 11 to 23 for modules 3 to 15; for example, module 3 gives entry 11.
    monitored.side.states[2].fill(0);
    monitored.side.states[2][9] = 2;  // module 1 with its relay card
    monitored.side.states[2][10] = 1; // module 2 without
    for (int m = 3; m <= 15; ++m)
        monitored.side.states[2][size_t(8 + m)] = 2;
    // A central that answers no command line.
    monitored.side.answerCommands = false;
    // Short delays let the wait of three reply time-outs below stay brief.
    monitored.form->setDisplayDelays(ShortTimeout);
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Sorties *>(modal);
        QVERIFY(form);
        QCOMPARE(monitored.form->ActiveSubForm(), 104);
        QTRY_VERIFY_WITH_TIMEOUT(form->display().laidOut(), 20000);
        // 3 * 160 + 234 gives the same total as 40 above, four rows of 160 and 34 below.
        QCOMPARE(form->height(), 3 * 160 + 234);
        QCOMPARE(form->Panel_EXM[2]->pos(), QPoint(232, 40));
        // Module 1 shows all eight outputs, while module 2 shows output 4 but not output 5,
        // matching the two entries set above.
        QVERIFY(form->Shape_S[OutputDisplay::OutputPosition(1, 8)]->isVisible());
        QVERIFY(form->Shape_S[OutputDisplay::OutputPosition(2, 4)]->isVisible());
        QVERIFY(!form->Shape_S[OutputDisplay::OutputPosition(2, 5)]->isVisible());
        QCOMPARE(form->Label_S[7]->text(), u"Sortie 011"_s);
        // Module 1, output 1: no, then yes; red from the yes, and so it stays
        // though the central answers no command.
        monitored.recorder.answers = {ui::Answer::No, ui::Answer::Yes};
        // The pressed signal is emitted directly, so no mouse event is needed. With a No answer
        // first, the shape stays white and only the question is recorded.
        emit form->Shape_S[7]->pressed();
        QCOMPARE(monitored.recorder.texts(), QStringList{u"Activer sortie 011"_s});
        QCOMPARE(form->Shape_S[7]->colour(), QColor(Qt::white));
        emit form->Shape_S[7]->pressed();
        QCOMPARE(monitored.recorder.messages.last().title, u"Confirmation commande"_s);
        // The shape turns red as soon as Yes is given, before any body goes. It stays red after
        // three reply time-outs with no answer, and the no-answer label stays hidden.
        QCOMPARE(form->Shape_S[7]->colour(), QColor(0xFF, 0x00, 0x00));
        QVERIFY(form->Shape_S[7]->toolTip().contains(u"Commande en cours"_s));
        QTRY_VERIFY_WITH_TIMEOUT(monitored.side.bodies.contains("18152000007"_ba), 20000);
        QTRY_COMPARE(form->Shape_S[7]->toolTip(), QString());
        QTest::qWait(3 * ShortTimeout.replyTimeout);
        QCOMPARE(form->Shape_S[7]->toolTip(), QString());
        QCOMPARE(form->Shape_S[7]->colour(), QColor(0xFF, 0x00, 0x00));
        QVERIFY(!form->Label_NoAnswer->isVisible());
        Screenshot(form, u"outputs"_s);
        monitored.recorder.answers = {ui::Answer::Yes};
        // The next press on the same output offers the opposite command, and the shape turns white
        // at once.
        emit form->Shape_S[7]->pressed();
        QCOMPARE(monitored.recorder.texts().last(), u"Désactiver sortie 011"_s);
        QCOMPARE(form->Shape_S[7]->colour(), QColor(Qt::white));
        QTRY_VERIFY_WITH_TIMEOUT(monitored.side.bodies.contains("18352000007"_ba), 20000);
        shown = true;
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Sorties->click();
    QVERIFY(shown);
    QCOMPARE(Form_Cde_Sorties, nullptr);
}

// Outputs 1, 2 and 3 switched on one after the other and the display
// closed at once: the central receives the three, in order.
void TestSupervisionForms::outputCommandsGoBeforeTheClose()
{
    MonitoredCentral monitored;
    monitored.recorder.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Sorties *>(modal);
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->display().laidOut(), 20000);
        // Waiting for the first body means the second and third presses queue behind a command
        // already sent.
        emit form->Shape_S[1]->pressed();
        QTRY_COMPARE_WITH_TIMEOUT(Commands(monitored.side), QByteArrayList{"18152000001"}, 20000);
        emit form->Shape_S[2]->pressed();
        emit form->Shape_S[3]->pressed();
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Sorties->click();
    // All three confirmations are given before the close. The bodies are checked after the click
    // returns, so they must still go after the form has closed.
    QCOMPARE(monitored.recorder.texts(),
             (QStringList{u"Activer sortie 001"_s, u"Activer sortie 002"_s, u"Activer sortie 003"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(Commands(monitored.side),
                              (QByteArrayList{"18152000001", "18152000002", "18152000003"}), 20000);
}

// Sectors 1 and 5 armed in the pause after a round and the display closed
// at once: the central receives both commands, in order.
void TestSupervisionForms::sectorCommandsGoBeforeTheClose()
{
    MonitoredCentral monitored;
    monitored.recorder.answers = {ui::Answer::Yes, ui::Answer::Yes};
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Secteur *>(modal);
        QVERIFY(form);
        // The presses come once the round has asked all eight sectors, so both commands are taken
        // while the round pauses.
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(SectorDisplay::AllAsked), 20000);
        form->rows[0].CheckBox_MES->click();
        form->rows[4].CheckBox_MES->click();
        QCOMPARE(form->rows[4].Label_Commande->text(), u"Marche totale : commande en cours"_s);
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Cde_Secteur->click();
    QCOMPARE(monitored.recorder.texts(), (QStringList{u"Marche totale\nSecteur 1"_s, u"Marche totale\nSecteur 5"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(Commands(monitored.side), (QByteArrayList{"18340200000", "18340204000"}), 20000);
}

// A second press on an output whose command still waits asks the other
// command; the central receives only the later one for that output.
void TestSupervisionForms::secondPressOnAWaitingOutput()
{
    MonitoredCentral monitored;
    monitored.recorder.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Sorties *>(modal);
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->display().laidOut(), 20000);
        // Outputs 7 and 1 are both pressed before either can go, so both wait.
        emit form->Shape_S[7]->pressed();
        emit form->Shape_S[1]->pressed();
        QCOMPARE(form->Shape_S[7]->colour(), QColor(0xFF, 0x00, 0x00));
        // A second press on output 7, still waiting, asks the opposite command. The shape shows
        // the new target at once, and its tooltip still says a command is on its way.
        emit form->Shape_S[7]->pressed();
        QCOMPARE(form->Shape_S[7]->colour(), QColor(Qt::white));
        QVERIFY(form->Shape_S[7]->toolTip().contains(u"Commande en cours"_s));
        // Only the deactivation of output 7 reaches the central, and it goes first, ahead of
        // output 1, which was pressed after output 7's first press.
        QTRY_COMPARE_WITH_TIMEOUT(Commands(monitored.side), (QByteArrayList{"18352000007", "18152000001"}), 20000);
        QTRY_COMPARE(form->Shape_S[7]->toolTip(), QString());
        QCOMPARE(form->Shape_S[7]->colour(), QColor(Qt::white));
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Sorties->click();
    QCOMPARE(monitored.recorder.texts(),
             (QStringList{u"Activer sortie 011"_s, u"Activer sortie 001"_s, u"Désactiver sortie 011"_s}));
    // The same two bodies after the close show that nothing more went once the form closed.
    QCOMPARE(Commands(monitored.side), (QByteArrayList{"18352000007", "18152000001"}));
}

// display says so, and a press asks nothing and sends nothing.
void TestSupervisionForms::commandsOfALostSession()
{
    MonitoredCentral monitored;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Cde_Sorties *>(modal);
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(form->display().laidOut(), 20000);
        monitored.central.dropConnection();
        // The monitoring form must see the session end before the display label is checked.
        QTRY_VERIFY(!monitored.form->MonitoringLoggedIn());
        QTRY_COMPARE_WITH_TIMEOUT(form->Label_NoAnswer->text(), u"Connexion perdue."_s, 20000);
        QVERIFY(form->Label_NoAnswer->isVisible());
        monitored.recorder.answers = {ui::Answer::Yes};
        emit form->Shape_S[7]->pressed();
        // After the loss a press asks no question at all, so the queued Yes is never used.
        QCOMPARE(monitored.recorder.texts(), QStringList());
        QCOMPARE(form->Shape_S[7]->colour(), QColor(Qt::white));
        QCOMPARE(form->Shape_S[7]->toolTip(), QString());
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Sorties->click();
    QCOMPARE(monitored.recorder.messages.size(), 0);
    QCOMPARE(Commands(monitored.side), QByteArrayList());
}

// A display open when the central closes or resets the connection, or stops
// answering, with a command sent and another waiting: the display says so,
// no row or dot claims a command on its way, the box lists the one that did
// not go, and a press then asks nothing and sends nothing. A reset is told
// as the socket error it is.
void TestSupervisionForms::lossShownInTheDisplay_data()
{
    QTest::addColumn<bool>("sectors"); // else outputs
    // Silence is tried only with the sector form.
    QTest::addColumn<int>("loss");     // 0 the central closes, 1 it resets, 2 it stops answering
    QTest::newRow("sectors, central closes") << true << 0;
    QTest::newRow("sectors, central resets") << true << 1;
    QTest::newRow("sectors, central stops answering") << true << 2;
    QTest::newRow("outputs, central closes") << false << 0;
    QTest::newRow("outputs, central resets") << false << 1;
}

void TestSupervisionForms::lossShownInTheDisplay()
{
    QFETCH(bool, sectors);
    QFETCH(int, loss);
    MonitoredCentral monitored;
    // These delays are also handed to the display; replyTimeout is the one used again below, to
    // wait two time-outs.
    const MonitoringPollDelays delays{20, 1000};
    monitored.form->setDisplayDelays(delays);
    const QString why = loss == 2 ? u"La centrale ne répond pas"_s : u"Connexion perdue"_s;
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        // The answers are set inside the callback, so the confirmations asked on this form use
        // them.
        monitored.recorder.answers = {ui::Answer::Yes, ui::Answer::Yes};
        QLabel *link = nullptr;
        QString notSent;
        // The form-specific steps are kept as callables, so the checks after the loss are shared
        // by both forms.
        std::function<void()> press;
        std::function<void()> noCommandShown;
        auto *sectorForm = qobject_cast<TForm_Cde_Secteur *>(modal);
        auto *outputForm = qobject_cast<TForm_Cde_Sorties *>(modal);
        if (sectorForm) {
            QTRY_COMPARE_WITH_TIMEOUT(sectorForm->display().PollStep(), int(SectorDisplay::AllAsked), 20000);
            // Sector 1 armed; the central no longer reports it.
            monitored.side.silentTo.insert("18140700000");
            sectorForm->rows[0].CheckBox_MES->click();
            QTRY_VERIFY_WITH_TIMEOUT(monitored.side.bodies.contains("18340200000"), 20000);
            QCOMPARE(sectorForm->rows[0].Label_Commande->text(), u"Marche totale : commande en cours"_s);
            // A new round, which waits on sector 1; sector 2's disarming waits for its end.
            sectorForm->SpeedButton_Rafraichir->click();
            sectorForm->rows[1].CheckBox_MES->click();
            QCOMPARE(sectorForm->rows[1].Label_Commande->text(), u"Arrêt : commande en cours"_s);
            link = sectorForm->Label_CmdInd_Etat_Secteur;
            notSent = u"Arrêt, Secteur 2"_s;
            press = [sectorForm] { sectorForm->rows[2].CheckBox_MES->click(); };
            noCommandShown = [sectorForm] {
                for (const TForm_Cde_Secteur::SectorRow &row : sectorForm->rows) {
                    QVERIFY(!row.Label_Commande->isVisible());
                    QVERIFY(!row.CheckBox_MES->isVisible());
                }
            };
        } else {
            QVERIFY(outputForm);
            QTRY_VERIFY_WITH_TIMEOUT(outputForm->display().laidOut(), 20000);
            // Output 011 switched on; the central loses the connection before its tick.
            emit outputForm->Shape_S[7]->pressed();
            QVERIFY(outputForm->Shape_S[7]->toolTip().contains(u"Commande en cours"_s));
            link = outputForm->Label_NoAnswer;
            notSent = u"Activer sortie 011"_s;
            press = [outputForm] { emit outputForm->Shape_S[8]->pressed(); };
            noCommandShown = [outputForm] {
                QCOMPARE(outputForm->Shape_S[7]->colour(), QColor(Qt::white));
                QCOMPARE(outputForm->Shape_S[7]->toolTip(), QString());
            };
        }
        // The commands sent before the loss are kept, so the check after the wait proves that none
        // went afterwards.
        const QByteArrayList commands = Commands(monitored.side);
        // Loss 2 does nothing to the connection; the silence set up earlier on sector 1's request
        // is what stops the answers.
        if (loss == 0)
            monitored.central.dropConnection();
        else if (loss == 1)
            monitored.central.resetConnection();
        QTRY_COMPARE_WITH_TIMEOUT(link->text(), why + u'.', 20000);
        QVERIFY(link->isVisible());
        noCommandShown();
        QStringList told{why + u", commandes non envoyées à la centrale :\n"_s + notSent};
        if (loss == 1)
            told << u"Erreur connexion centrale"_s;
        // The first recorded texts are the confirmations, two for sectors and one for outputs;
        // only what follows is compared.
        QTRY_COMPARE_WITH_TIMEOUT(monitored.recorder.texts().mid(sectors ? 2 : 1), told, 20000);
        if (loss == 1)
            QCOMPARE(monitored.recorder.messages.last().title, u"Erreur TCP/IP"_s);
        // A press after the loss must add no message, neither a question nor a box.
        const qsizetype messages = monitored.recorder.messages.size();
        press();
        QCOMPARE(monitored.recorder.messages.size(), messages);
        // Waiting two reply time-outs gives a wrongly queued command time to go before the list is
        // compared.
        QTest::qWait(2 * delays.replyTimeout);
        QCOMPARE(Commands(monitored.side), commands);
        QCOMPARE(link->text(), why + u'.');
        shown = true;
        // The dialog is closed with done() rather than its exit button, which the lost-session
        // form could treat differently.
        static_cast<QDialog *>(modal)->done(QDialog::Rejected);
        QVERIFY(!modal->isVisible());
    });
    if (sectors)
        monitored.form->SpeedButton_Cde_Secteur->click();
    else
        monitored.form->SpeedButton_Sorties->click();
    QVERIFY(shown);
}

// The input and module displays say so too, and ask nothing more.
void TestSupervisionForms::lossShownInTheStateDisplays_data()
{
    QTest::addColumn<bool>("inputs"); // else modules
    QTest::addColumn<bool>("reset");
    QTest::newRow("inputs, central closes") << true << false;
    QTest::newRow("inputs, central resets") << true << true;
    QTest::newRow("modules, central closes") << false << false;
    QTest::newRow("modules, central resets") << false << true;
}

void TestSupervisionForms::lossShownInTheStateDisplays()
{
    QFETCH(bool, inputs);
    QFETCH(bool, reset);
    MonitoredCentral monitored;
    bool shown = false;
    WhenModalShown([&](QWidget *modal) {
        auto *inputForm = qobject_cast<TForm_EXM *>(modal);
        auto *moduleForm = qobject_cast<TForm_Module *>(modal);
        QVERIFY(inputForm || moduleForm);
        MonitoringPoll &display = inputForm ? static_cast<MonitoringPoll &>(inputForm->display())
                                            : static_cast<MonitoringPoll &>(moduleForm->display());
        QLabel *link = inputForm ? inputForm->Label_NoAnswer : moduleForm->Label_NoAnswer;
        // Three requests are awaited first, so the display is polling when the connection goes.
        QTRY_VERIFY_WITH_TIMEOUT(monitored.side.bodies.size() >= 3, 20000);
        QVERIFY(!link->isVisible());
        if (reset)
            monitored.central.resetConnection();
        else
            monitored.central.dropConnection();
        QTRY_COMPARE_WITH_TIMEOUT(link->text(), u"Connexion perdue."_s, 20000);
        QVERIFY(link->isVisible());
        QVERIFY(!display.running());
        // A reset adds exactly one error message, while a plain close adds none.
        QCOMPARE(monitored.recorder.texts(), reset ? QStringList{u"Erreur connexion centrale"_s} : QStringList());
        shown = true;
        static_cast<QDialog *>(modal)->done(QDialog::Rejected);
    });
    if (inputs)
        monitored.form->SpeedButton_Entrees->click();
    else
        monitored.form->SpeedButton_Modules->click();
    QVERIFY(shown);
}

void TestSupervisionForms::silenceIsShown()
{
    MonitoredCentral monitored;
    monitored.form->setDisplayDelays(ShortTimeout);
    // Only the module request is silenced, so the display's first request goes unanswered from the
    // start.
    monitored.side.silentTo.insert("18150000000");
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<TForm_Module *>(modal);
        // Right after the form opens, the label is still hidden, because silence is told only
        // after the time-outs run out.
        QVERIFY(!form->Label_NoAnswer->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(form->Label_NoAnswer->isVisible(), 20000);
        QCOMPARE(form->Label_NoAnswer->text(), u"La centrale ne répond pas."_s);
        // The requests still go: the display comes back by itself.
        monitored.side.silentTo.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!form->Label_NoAnswer->isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(form->display().PollStep(), int(ModuleDisplay::Pause), 20000);
        form->ExitBtn->click();
    });
    monitored.form->SpeedButton_Modules->click();
}

VARNELIS_UI_TEST_MAIN(TestSupervisionForms)
#include "test_supervision_forms.moc"
