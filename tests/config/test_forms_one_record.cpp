// The one-record forms: system options, printer and Belcastrone.
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_belcastrone.h"
#include "config/detection/form_imprime.h"
#include "config/detection/form_parametre.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/spin_button.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QToolButton>

namespace {

// The refusal text the close query shows for a TP_EDF delay above 3600; the tests compare the
// recorded messages to it.
const QString DelayTooLong = QStringLiteral("Défaut superieur à 3600s.");

void SetDelay(const QString &text)
{
    // Writes TP_EDF straight into the site's parameter table before any form opens. It then closes
    // the table again, so the form opens the table itself and loads the value set here.
    Site_Bd->Table_parametre.setDatabaseName(SiteDir);
    Site_Bd->Table_parametre.open();
    Site_Bd->Table_parametre.edit();
    Site_Bd->Table_parametre.fieldByName(QStringLiteral("TP_EDF")).setAsString(text);
    Site_Bd->Table_parametre.post();
    Site_Bd->Table_parametre.close();
}

} // namespace

class TestFormsOneRecord : public QObject {
    Q_OBJECT
private slots:
    // The close query refuses a delay above 3600 at every attempt, by the
    // button, its shortcut or Escape; 3600 closes.
    void delayAbove3600RefusesTheClose()
    {
        DetectionSite site;
        TForm_parametre form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Paramétres, Options systéme"));
        QCOMPARE(form.closeButton()->objectName(), QStringLiteral("CancelBtn"));
        MessageRecorder recorder;
        auto *delay = Child<QLineEdit>(form, "DBEdit_def_secteur");
        Retype(delay, QStringLiteral("3601"));
        QVERIFY(recorder.messages.isEmpty()); // checked at the close only
        // Three close attempts, by click, Escape and Alt+F, must each give the message and a beep.
        // QTRY_COMPARE waits for messages that arrive after the key events return.
        form.closeButton()->click();
        QTest::keyClick(delay, Qt::Key_Escape);
        QTest::keyClick(delay, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(recorder.texts(), QStringList({DelayTooLong, DelayTooLong, DelayTooLong}));
        QVERIFY(form.isVisible());
        // After the refusal, focus is back in the delay field so the user can correct it.
        QVERIFY(delay->hasFocus());
        QCOMPARE(recorder.beeps, 3);

        // At exactly 3600, Escape closes the form and the value is stored.
        Retype(delay, QStringLiteral("3600"));
        QTest::keyClick(delay, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(site.stored("PARAMETR.DBF", 1, "TP_EDF"), QStringLiteral("3600"));
    }

    void delayStaysInItsRange_data()
    {
        // stored is written before the form opens, and typed is retyped only when it is not null.
        // spin clicks up for 1, down for -1 and not at all for 0, and shown is the expected field
        // text. Spin clicks at 3600 and at 1 do not pass the bounds, and an emptied or zero field
        // becomes 1.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("spin");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up at 3600") << "3600" << QString() << 1 << "3600";
        QTest::newRow("down at 1") << "1" << QString() << -1 << "1";
        QTest::newRow("cleared") << "60"
                                 << "" << 0 << "1";
        QTest::newRow("zero") << "60"
                              << "0" << 0 << "1";
    }

    void delayStaysInItsRange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, spin);
        QFETCH(QString, shown);
        DetectionSite site;
        SetDelay(stored);
        TForm_parametre form(nullptr);
        ShowForm(form);
        auto *delay = Child<QLineEdit>(form, "DBEdit_def_secteur");
        // A null QString means no typing, while an empty one is typed to clear the field; this is
        // why the "cleared" row uses "" and the spin rows use QString().
        if (!typed.isNull())
            Retype(delay, typed);
        auto *spinButton = Child<ui::SpinButton>(form, "CSpinButton1");
        if (spin)
            (spin > 0 ? spinButton->upButton() : spinButton->downButton())->click();
        QCOMPARE(delay->text(), shown);
        form.closeButton()->click();
        // The clamped text is also what reaches TP_EDF.
        QCOMPARE(site.stored("PARAMETR.DBF", 1, "TP_EDF"), shown);
    }

    void bannerRefusesSignsAndAccents()
    {
        DetectionSite site;
        TForm_parametre form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        // "é" and "$" are each refused with a beep while spaces and braces pass, so the row keeps
        // both spaces that were around the dropped "$".
        Retype(Child<QLineEdit>(form, "DBEdit_Banniere"), QStringLiteral("Café $ {ok}"));
        QCOMPARE(recorder.beeps, 2);
        form.closeButton()->click();
        QCOMPARE(site.stored("PARAMETR.DBF", 1, "BANNIERE"), QStringLiteral("Caf  {ok}"));
    }

    // The line spacing only moves by its spin button, within 1..9; the
    // format stores its digit.
    void printer()
    {
        DetectionSite site;
        TForm_imprime form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Imprimante."));
        auto *spacing = Child<QLineEdit>(form, "DBEdit_Interligne");
        QVERIFY(spacing->isReadOnly());
        QCOMPARE(spacing->focusPolicy(), Qt::NoFocus);
        auto *spin = Child<ui::SpinButton>(form, "CSpinButton_Interligne");
        // Ten clicks each way run past both ends: the field stops at 9 going up and at 1 going
        // down.
        for (int i = 0; i < 10; ++i)
            spin->upButton()->click();
        QCOMPARE(spacing->text(), QStringLiteral("9"));
        for (int i = 0; i < 10; ++i)
            spin->downButton()->click();
        QCOMPARE(spacing->text(), QStringLiteral("1"));
        // The second format button stores "8" in FORMAT and the first validity button stores "O",
        // as checked below.
        Child<ui::DbRadioGroup>(form, "DBRadioGroup_Format")->buttons()->button(1)->click();
        Child<ui::DbRadioGroup>(form, "DBRadioGroup_Valide")->buttons()->button(0)->click();
        form.closeButton()->click();
        QCOMPARE(site.stored("IMPRIME.DBF", 1, "FORMAT"), QStringLiteral("8"));
        QCOMPARE(site.stored("IMPRIME.DBF", 1, "INTERLIG"), QStringLiteral("1"));
        QCOMPARE(site.stored("IMPRIME.DBF", 1, "VALIDE"), QStringLiteral("O"));
    }

    void belcastroneOpenedAndClosedWritesNothing()
    {
        DetectionSite site;
        const QByteArray before = site.bytes("BELCRONE.DBF");
        TForm_belcastrone form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral(" Belcastrone."));
        // The table is still in Browse after the form is shown, and the bytes compare equal after
        // closing.
        QCOMPARE(Site_Bd->Table_belcrone.state(), dbase::Dataset::State::Browse);
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(site.bytes("BELCRONE.DBF"), before);
    }

    void belcastroneChoicesReachTheRow()
    {
        DetectionSite site;
        TForm_belcastrone form(nullptr);
        ShowForm(form);
        auto *fire = Child<QCheckBox>(form, "DBCheckBox_cod2");
        QCOMPARE(fire->text(), QStringLiteral("Incendie"));
        // Unchecking first means the click always ticks the box, whatever the stored INCENDIE
        // value, so the row must read "O".
        fire->setChecked(false);
        fire->click();
        // The letter is dropped and the digits are stored as "12345".
        Retype(Child<QLineEdit>(form, "DBEdit_CodClient"), QStringLiteral("12a345"));
        form.closeButton()->click();
        QCOMPARE(site.stored("BELCRONE.DBF", 1, "INCENDIE"), QStringLiteral("O"));
        QCOMPARE(site.stored("BELCRONE.DBF", 1, "NUM_CLIENT"), QStringLiteral("12345"));
    }
};

VARNELIS_UI_TEST_MAIN(TestFormsOneRecord)
#include "test_forms_one_record.moc"
