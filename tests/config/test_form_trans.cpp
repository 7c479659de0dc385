// The transmitter form: destinations and general settings.
#include "support/detection_site.h"
#include "support/file_helpers.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/transmission/form_trans.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_time_edit.h"
#include "platform/ui/spin_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Empties a masked edit with Ctrl+A and Delete, then moves the cursor to 0 so the typed characters
// fill the mask from its first position.
void TypeMasked(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestFormTrans : public QObject {
    Q_OBJECT
private slots:
    void closeChecks_data()
    {
        // unit picks the period field that is typed: "H" the hours edit, any other value the days
        // edit. message is the expected refusal, empty when the close succeeds, and emptied names
        // the field expected to be cleared.
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("emptied");
        QTest::newRow("start 2500") << "H"
                                    << "2500"
                                    << "0100"
                                    << ""
                                    << "Heure non valide."
                                    << "DBEdit_TcHeureDebut";
        // 2400 is refused like 2500, so a start time must stay below 2400.
        QTest::newRow("start 2400") << "H"
                                    << "2400"
                                    << "0100"
                                    << ""
                                    << "Heure non valide."
                                    << "DBEdit_TcHeureDebut";
        QTest::newRow("period 0000") << "H"
                                     << "0800"
                                     << "0000"
                                     << ""
                                     << "Heure non valide."
                                     << "DBEdit_TcHeure";
        // With both start and period wrong only one message appears, and it is the period field
        // that is emptied.
        QTest::newRow("bad start and period: the period only") << "H"
                                                               << "2500"
                                                               << "0000"
                                                               << ""
                                                               << "Heure non valide."
                                                               << "DBEdit_TcHeure";
        // With unit "J" a day count of 0 is refused with its own message.
        QTest::newRow("days 0") << "J"
                                << "0800"
                                << ""
                                << "0"
                                << "Durée en jour incorrect."
                                << "DBEdit_TcJour";
        // A start of 0000 is accepted, so the close goes through and the start is stored.
        QTest::newRow("start 0000 closes") << "H"
                                           << "0000"
                                           << "0100"
                                           << ""
                                           << ""
                                           << "";
    }

    // A refused close shows the general page with the failing field emptied
    // and focused.
    void closeChecks()
    {
        QFETCH(QString, unit);
        QFETCH(QString, start);
        QFETCH(QString, hours);
        QFETCH(QString, days);
        QFETCH(QString, message);
        QFETCH(QString, emptied);
        DetectionSite site;
        // Storing the unit in GENER.DBF decides which period edit the form offers.
        StoreRow("GENER.DBF", 1, {{"TC_CHXJH", unit}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral(" Transmetteur."));
        auto *notebook = Child<QTabWidget>(form, "TabbedNotebook_Trans");
        // Page 1 is the general page that holds the time and duration edits.
        notebook->setCurrentIndex(1);
        TypeMasked(Child<ui::DbTimeEdit>(form, "DBEdit_TcHeureDebut"), start);
        if (unit == QLatin1String("H"))
            TypeMasked(Child<ui::DbTimeEdit>(form, "DBEdit_TcHeure"), hours);
        else
            Retype(Child<QLineEdit>(form, "DBEdit_TcJour"), days);
        // Going back to page 0 before closing lets the test check that a refusal switches to page
        // 1 again.
        notebook->setCurrentIndex(0);
        MessageRecorder recorder;
        // Escape asks the form to close, which runs the checks.
        QTest::keyClick(&form, Qt::Key_Escape);
        if (message.isEmpty()) {
            QVERIFY(recorder.messages.isEmpty());
            QVERIFY(!form.isVisible());
            QCOMPARE(site.stored("GENER.DBF", 1, "TC_DEBUT"), start);
            return;
        }
        QCOMPARE(recorder.texts(), QStringList{message});
        QVERIFY(form.isVisible());
        QCOMPARE(notebook->currentIndex(), 1);
        auto *failing = Child<QLineEdit>(form, emptied);
        // QTRY_VERIFY retries until the focus arrives, since the form may hand it over only after
        // further events.
        QTRY_VERIFY(failing->hasFocus());
        // Removing the mask's '.' and 'h' separators leaves nothing when the field has been
        // emptied.
        QVERIFY(failing->displayText().remove(u'.').remove(u'h').isEmpty());
    }

    // Every edit of the general page is wide enough for its whole stored
    // text: the 23 characters of a call-back number in pairs among them.
    void generalPageShowsWholeTexts()
    {
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("307/xxx"));
        // The 16-digit call-back number shows as eight pairs with seven blanks, the 23 characters
        // the page must fit.
        StoreRow("GENER.DBF", 1, {{"REAPPEL", "1234567890123456"}, {"PREFIXE", "0000"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *notebook = Child<QTabWidget>(form, "TabbedNotebook_Trans");
        notebook->setCurrentIndex(1);
        // Lets the page lay out before widths are measured.
        QApplication::processEvents();
        QCOMPARE(Child<QLineEdit>(form, "DBEdit_ReappelGen")->displayText(), QStringLiteral("12 34 56 78 90 12 34 56"));
        for (QLineEdit *edit : notebook->currentWidget()->findChildren<QLineEdit *>()) {
            // Hidden or empty edits have nothing to fit and are skipped.
            if (!edit->isVisible() || edit->displayText().isEmpty())
                continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            // Usable width is the contents rectangle minus the text margins and the line edit's
            // inner margin of 2 pixels on each side.
            const int room = contents.width() - edit->textMargins().left() - edit->textMargins().right() - 2 * 2;
            // The failure message names the edit and its text, so the one that clips can be found.
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->displayText()) <= room,
                     qPrintable(edit->objectName() + QLatin1Char(' ') + edit->displayText()));
        }
    }

    // Counts below 10 gain their leading zero at close; more than 16 rings
    // become "00" as they are typed; the delay is stored within 1..3600.
    void countsAndDelay()
    {
        DetectionSite site;
        // Unit "J" makes the days edit the one shown; "bad" is an unreadable delay that the spin
        // edit must still show.
        StoreRow("GENER.DBF", 1, {{"TC_CHXJH", "J"}, {"RET_RTC", "bad"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *delay = Child<ui::SpinEdit>(form, "SpinEdit_retard");
        QCOMPARE(delay->text(), QStringLiteral("bad")); // as stored, until typed over
        auto *rings = Child<QLineEdit>(form, "DBEdit_Sonnerie");
        Retype(rings, QStringLiteral("16"));
        QCOMPARE(rings->text(), QStringLiteral("16"));
        // A count above 16 becomes "00" as soon as it is typed, while 16 itself is kept.
        Retype(rings, QStringLiteral("17"));
        QCOMPARE(rings->text(), QStringLiteral("00"));
        // A single digit is padded only at close: "7" is stored as "07".
        Retype(rings, QStringLiteral("7"));
        Retype(Child<QLineEdit>(form, "DBEdit_TcJour"), QStringLiteral("5"));
        // 5000 is above 3600 and is stored as 3600.
        Retype(delay, QStringLiteral("5000"));
        // Escape pressed in the delay edit closes the whole form and stores all of its fields.
        QTest::keyClick(delay, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(site.stored("GENER.DBF", 1, "REP_SON"), QStringLiteral("07"));
        QCOMPARE(site.stored("GENER.DBF", 1, "TC_DUR_J"), QStringLiteral("05"));
        // The hour period, never typed in this test, is stored as 1200.
        QCOMPARE(site.stored("GENER.DBF", 1, "TC_DUR_H"), QStringLiteral("1200"));
        // trimmed() drops the padding of the stored field before comparing.
        QCOMPARE(site.stored("GENER.DBF", 1, "RET_RTC").trimmed(), QStringLiteral("3600"));
    }

    void emptyRingCountKeepsTheFormOpen()
    {
        DetectionSite site;
        TForm_Trans form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        // An empty ring count cannot be read as an integer, so the close is refused with that
        // message and the form stays open.
        Retype(Child<QLineEdit>(form, "DBEdit_Sonnerie"), QString());
        form.closeButton()->click();
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("'' n'est pas une valeur entière correcte")});
        QVERIFY(form.isVisible());
    }

    void protocolChange_data()
    {
        QTest::addColumn<QString>("picked");
        // The answer is queued for the confirmation box; -1 means no question is expected.
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("code");
        // Picking the protocol already set asks nothing and changes nothing.
        QTest::newRow("same protocol") << "DIGITAL 7" << -1 << "DIGITAL 7"
                                       << "1234"
                                       << "12";
        // Refusing keeps the old protocol, client code and reporting codes.
        QTest::newRow("refused") << "PHONIQUE" << int(ui::Answer::No) << "DIGITAL 7"
                                 << "1234"
                                 << "12";
        // Confirming PHONIQUE sets the client field to "Par défaut" and the reporting codes to
        // "NON".
        QTest::newRow("confirmed, voice") << "PHONIQUE" << int(ui::Answer::Yes) << "PHONIQUE"
                                          << "Par défaut"
                                          << "NON";
        // Confirming a digital protocol empties the client code and also sets the codes to "NON".
        QTest::newRow("confirmed, digital") << "DIGIT CID" << int(ui::Answer::Yes) << "DIGIT CID"
                                            << ""
                                            << "NON";
    }

    // A confirmed change resets the destination and its reporting codes; a
    // refused one leaves every field as it was.
    void protocolChange()
    {
        QFETCH(QString, picked);
        QFETCH(int, answer);
        QFETCH(QString, protocol);
        QFETCH(QString, client);
        QFETCH(QString, code);
        DetectionSite site;
        // The flags are stored opposite to what a reset writes, so a reset shows in every one of
        // them; the telephone must survive any change.
        StoreRow("DEST.DBF", 2,
                 {{"PROTOCOLE", "DIGITAL 7"},
                  {"NU_CLIENT", "1234"},
                  {"ACQ_TEL2", "N"},
                  {"FIN_EV", "O"},
                  {"ECOUTE", "O"},
                  {"TELEPHONE", "0102030405"}});
        // COD_D2 and COD_F2 are expected to follow destination 2's protocol change, in both code
        // tables.
        StoreRow("COD_CENT.DBF", 1, {{"COD_D2", "12"}, {"COD_F2", "34"}});
        StoreRow("COD_ENT.DBF", 1, {{"COD_D2", "12"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        // Tab 1 shows destination 2, the record the test stores and reads back.
        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(1);
        MessageRecorder recorder;
        // The answer must be queued before the pick, because the question is asked during the
        // pick.
        if (answer >= 0)
            recorder.answers << ui::Answer(answer);
        Pick(Child<QComboBox>(form, "DBComboBox_Protocole1"), picked);
        QCOMPARE(recorder.texts(),
                 answer < 0 ? QStringList{} : QStringList{QStringLiteral("Confirmer le changement.")});
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Protocole1")->currentText(), protocol);
        // Only the voice protocol relabels the client field and shows the greeting list.
        const bool voice = protocol == QLatin1String("PHONIQUE");
        QCOMPARE(Child<QLabel>(form, "Label_CodClient1")->text(),
                 voice ? QStringLiteral("Message Accueil") : QStringLiteral("Code client"));
        QCOMPARE(Child<QWidget>(form, "DBComboBox_Synthese")->isVisible(), voice);
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // A reset is recognised from the expected code "NON"; it sets ACQ_TEL2 to "O", sets FIN_EV
        // and ECOUTE to "N", and empties COD_F2.
        const bool reset = code == QLatin1String("NON");
        QCOMPARE(site.stored("DEST.DBF", 2, "PROTOCOLE").trimmed(), protocol);
        QCOMPARE(site.stored("DEST.DBF", 2, "NU_CLIENT").trimmed(), client);
        QCOMPARE(site.stored("DEST.DBF", 2, "ACQ_TEL2"), reset ? QStringLiteral("O") : QStringLiteral("N"));
        QCOMPARE(site.stored("DEST.DBF", 2, "FIN_EV"), reset ? QStringLiteral("N") : QStringLiteral("O"));
        QCOMPARE(site.stored("DEST.DBF", 2, "ECOUTE"), reset ? QStringLiteral("N") : QStringLiteral("O"));
        QCOMPARE(site.stored("DEST.DBF", 2, "TELEPHONE").trimmed(), QStringLiteral("0102030405"));
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_D2").trimmed(), code);
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_F2").trimmed(), reset ? QString() : QStringLiteral("34"));
        QCOMPARE(site.stored("COD_ENT.DBF", 1, "COD_D2").trimmed(), code);
    }

    // A protocol the list lacks shows as no choice and is kept.
    void unknownProtocol()
    {
        DetectionSite site;
        // "DIGITAL 3" is not in the protocol list, so the list shows no choice and the labels keep
        // their digital wording.
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 3"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Protocole1")->currentText(), QString());
        QCOMPARE(Child<QLabel>(form, "Label_CodClient1")->text(), QStringLiteral("Code client"));
        QCOMPARE(Child<QGroupBox>(form, "DBRadioGroup_FinEv1")->title(), QStringLiteral(" Fin événement "));
        MessageRecorder recorder;
        // The change is still asked about, but it is not applied: the list stays blank and
        // "DIGITAL 3" is stored at close.
        Pick(Child<QComboBox>(form, "DBComboBox_Protocole1"), QStringLiteral("DIGITAL 7"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Confirmer le changement.")});
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Protocole1")->currentText(), QString());
        form.closeButton()->click();
        QCOMPARE(site.stored("DEST.DBF", 1, "PROTOCOLE").trimmed(), QStringLiteral("DIGITAL 3"));
    }

    // Switching the destination posts the one left and names the others in
    // the acknowledgement boxes.
    void destinationSwitch()
    {
        DetectionSite site;
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *tabs = Child<QTabBar>(form, "TabSet_Dest");
        // Tab 2 is destination 3; its acknowledgement boxes name the other three telephones, "Tel
        // 1", "Tel 2" and "Tel 4".
        tabs->setCurrentIndex(2);
        QCOMPARE(Child<QCheckBox>(form, "DBCheckBox_AcqTel11")->text(), QStringLiteral("Tel 1"));
        QCOMPARE(Child<QCheckBox>(form, "DBCheckBox_AcqTel31")->text(), QStringLiteral("Tel 4"));
        TypeMasked(Child<QLineEdit>(form, "DBEdit_Telephone1"), QStringLiteral("0388776655"));
        // Leaving destination 3 stores its typed number in record 3 before destination 1 is shown.
        tabs->setCurrentIndex(0);
        QCOMPARE(site.stored("DEST.DBF", 3, "TELEPHONE").trimmed(), QStringLiteral("0388776655"));
        QCOMPARE(Child<QCheckBox>(form, "DBCheckBox_AcqTel11")->text(), QStringLiteral("Tel 2"));
        QCOMPARE(Child<QCheckBox>(form, "DBCheckBox_AcqTel21")->text(), QStringLiteral("Tel 3"));
        QCOMPARE(Child<QCheckBox>(form, "DBCheckBox_AcqTel31")->text(), QStringLiteral("Tel 4"));
        // Destination 1 has no number, so only the mask's blanks remain.
        QCOMPARE(Child<QLineEdit>(form, "DBEdit_Telephone1")->text().remove(u' '), QString());
        form.closeButton()->click();
    }

    // A destination that cannot be saved when it is left (its table taken
    // away meanwhile) is reported and stays shown under its own tab; once the
    // table is back, the switch saves it.
    void failedSwitchIsReported()
    {
        DetectionSite site;
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *telephone = Child<QLineEdit>(form, "DBEdit_Telephone1");
        TypeMasked(telephone, QStringLiteral("0388776655"));
        // The file is located and its bytes kept, so it can be written back after the failed
        // switch.
        const QString path = dbase::DbfFile::findFile(SiteDir, QStringLiteral("DEST.DBF"));
        const QByteArray stored = site.bytes("DEST.DBF");
        QVERIFY(QFile::remove(path));
        MessageRecorder recorder;
        auto *tabs = Child<QTabBar>(form, "TabSet_Dest");
        // With DEST.DBF gone the switch fails: one error naming the table appears, tab 0 stays
        // current and the typed number stays in the edit.
        tabs->setCurrentIndex(1);
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
        QVERIFY(recorder.texts().first().contains(QStringLiteral("DEST.DBF")));
        QVERIFY(form.isVisible());
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(telephone->text().remove(u' '), QStringLiteral("0388776655"));

        // With the file restored the same switch saves record 1 silently.
        writeFile(path, stored);
        recorder.clear();
        tabs->setCurrentIndex(1);
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(site.stored("DEST.DBF", 1, "TELEPHONE").trimmed(), QStringLiteral("0388776655"));
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
    }

    // Blanks in a number or a client code read back from a central go when
    // the destination is left; the voice greeting keeps its blank.
    void blanksGoWhenTheDestinationIsLeft()
    {
        DetectionSite site;
        // Record 1 holds a number and a client code with blanks; record 2 is a voice destination
        // whose greeting contains a blank.
        StoreRow("DEST.DBF", 1, {{"TELEPHONE", "01 23 45"}, {"NU_CLIENT", "12 34"}});
        StoreRow("DEST.DBF", 2, {{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "Par défaut"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *tabs = Child<QTabBar>(form, "TabSet_Dest");
        // Visiting destination 2 and then leaving it must keep the blank in its greeting.
        tabs->setCurrentIndex(1);
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Synthese")->currentText(), QStringLiteral("Par défaut"));
        tabs->setCurrentIndex(2);
        form.closeButton()->click();
        // Leaving destination 1 removes the blanks from its number and client code, even though
        // neither was edited.
        QCOMPARE(site.stored("DEST.DBF", 1, "TELEPHONE").trimmed(), QStringLiteral("012345"));
        QCOMPARE(site.stored("DEST.DBF", 1, "NU_CLIENT").trimmed(), QStringLiteral("1234"));
        QCOMPARE(site.stored("DEST.DBF", 2, "NU_CLIENT").trimmed(), QStringLiteral("Par défaut"));
    }

    void ipDestination_data()
    {
        // number is stored before the form opens, network is picked, typed is appended after the
        // digits, pasted replaces the whole text, and kept is the expected stored number.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // Picking an IP network empties a longer telephone number.
        QTest::newRow("number emptied") << "0123456789"
                                        << "GSM GPRS"
                                        << ""
                                        << ""
                                        << "";
        // On an IP network the single digit "1" is kept.
        QTest::newRow("1 kept") << "1"
                                << "Res. LAN/WAN"
                                << ""
                                << ""
                                << "1";
        // Typing "5" after "1" leaves nothing stored, while typing "2" stores "2" alone.
        QTest::newRow("5 dropped") << "1"
                                   << "GSM GPRS"
                                   << "5"
                                   << ""
                                   << "";
        QTest::newRow("2 replaces") << "1"
                                    << "GSM GPRS"
                                    << "2"
                                    << ""
                                    << "2";
        // Pasting "12" over the number leaves nothing stored.
        QTest::newRow("paste 12 refused") << "1"
                                          << "GSM GPRS"
                                          << ""
                                          << "12"
                                          << "";
        // On the telephone network typed digits are appended as usual: "1" then "05" gives "105".
        QTest::newRow("telephone network keeps digits") << "1"
                                                        << "GSM VOIX"
                                                        << "05"
                                                        << ""
                                                        << "105";
    }

    void ipDestination()
    {
        QFETCH(QString, number);
        QFETCH(QString, network);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"TELEPHONE", number}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        Pick(Child<QComboBox>(form, "DBComboBox_Reseau1"), network);
        // Every network but "GSM VOIX" relabels the number field "Dest. IP".
        const bool ip = network != QLatin1String("GSM VOIX");
        QCOMPARE(Child<QLabel>(form, "Label_Telephone1")->text(),
                 ip ? QStringLiteral("Dest. IP") : QStringLiteral("Téléphone"));
        auto *edit = Child<QLineEdit>(form, "DBEdit_Telephone1");
        edit->setFocus();
        // Puts the cursor right after the last digit, with mask blanks not counted, so typing
        // appends.
        edit->setCursorPosition(edit->text().remove(u' ').size());
        if (!typed.isEmpty())
            QTest::keyClicks(edit, typed);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            // Selecting everything first makes the paste replace the whole text.
            edit->selectAll();
            edit->paste();
        }
        QTest::keyClick(edit, Qt::Key_Tab); // leaving keeps the number
        // No case may beep, even those where the input is dropped.
        QCOMPARE(recorder.beeps, 0);
        form.closeButton()->click();
        QCOMPARE(site.stored("DEST.DBF", 1, "TELEPHONE").trimmed(), kept);
    }

    void gating_data()
    {
        // remoteSettings tells whether the remote settings are enabled, and eightSectors whether
        // sectors 5 to 8 are enabled.
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("remoteSettings");
        QTest::addColumn<bool>("eightSectors");
        // Version "202/xxx" disables the remote settings, while "203/xxx" enables them.
        QTest::newRow("7440 202") << "7440"
                                  << "202/xxx" << false << true;
        QTest::newRow("7440 203") << "7440"
                                  << "203/xxx" << true << true;
        // Sites "7410" and "7421" have their sectors 5 to 8 disabled.
        QTest::newRow("7410 206") << "7410"
                                  << "206/xxx" << true << false;
        QTest::newRow("7441 307") << "7441"
                                  << "307/xxx" << true << true;
        QTest::newRow("7421 307") << "7421"
                                  << "307/xxx" << true << false;
    }

    // Older versions show the remote settings without letting them change;
    // the four-sector models keep sectors 5 to 8 out of reach.
    void gating()
    {
        QFETCH(QString, refCent);
        QFETCH(QString, version);
        QFETCH(bool, remoteSettings);
        QFETCH(bool, eightSectors);
        DetectionSite site(refCent, version);
        TForm_Trans form(nullptr);
        ShowForm(form);
        // Each of these four widgets must be enabled exactly when remoteSettings is true; the
        // widget's name is reported on failure.
        for (const char *name :
             {"DBComboBox_Acquit", "DBEdit_ReappelGen", "DBComboBox_TcAsservi", "DBRadioGroup_Prefixe_dist"})
            QVERIFY2(Child<QWidget>(form, name)->isEnabled() == remoteSettings, name);
        // Three groups of eight sector lists, numbered from 1, 9 and 17.
        for (int first : {1, 9, 17}) {
            for (int i = 0; i < 8; ++i) {
                // The trailing '_' keeps "DBComboBox1_" from matching "DBComboBox17_"; when
                // several lists share the prefix, the last one found is checked.
                const QString name = QStringLiteral("DBComboBox%1_").arg(first + i);
                QWidget *list = nullptr;
                for (QComboBox *box : form.findChildren<QComboBox *>()) {
                    if (box->objectName().startsWith(name))
                        list = box;
                }
                QVERIFY(list);
                // The first four lists of each group are always enabled; the other four only when
                // eightSectors is true.
                QCOMPARE(list->isEnabled(), i < 4 || eightSectors);
            }
        }
        form.closeButton()->click();
    }
};

VARNELIS_UI_TEST_MAIN(TestFormTrans)
#include "test_form_trans.moc"
