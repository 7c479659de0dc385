/*
 * Tests of the family form TForm_famille on temporary sites built by DetectionSite, editing
 * FAMILLE.DBF. They check how the model decides the number of families, which sector boxes and
 * time-restriction controls are enabled, and which restriction choices exist. They also check that
 * a stored value the model does not offer is kept, and that a pending edit is posted when the form
 * closes. Press moves between records, and the DBText1 label names the current family.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/schedule_form_driver.h"

#include "config/detection/form_famille.h"
#include "platform/ui/db_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>

namespace {

// Text of the bound DBText1 label, "Famille <n>" for the current record.
QString Title(QWidget &form)
{
    return Child<QLabel>(form, "DBText1")->text();
}

// The QButtonGroup behind a DbRadioGroup, whose buttons the tests read with checkedId and click by
// id.
QButtonGroup *Buttons(QWidget &form, const QString &group)
{
    return Child<ui::DbRadioGroup>(form, group)->buttons();
}

} // namespace

class TestFormFamille : public QObject {
    Q_OBJECT
private slots:
    // The model decides the families shown, the sectors offered, and
    // whether time restrictions and the timed arming exist.
    void modelRules_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("eightSectors");
        QTest::addColumn<bool>("timeRestrictions");
        QTest::newRow("7441") << "7441" << 9 << true << true;
        QTest::newRow("7421") << "7421" << 9 << false << true;
        QTest::newRow("7410") << "7410" << 5 << false << true;
        QTest::newRow("7411") << "7411" << 5 << false << false;
    }

    void modelRules()
    {
        QFETCH(QString, refCent);
        QFETCH(int, rows);
        QFETCH(bool, eightSectors);
        QFETCH(bool, timeRestrictions);
        DetectionSite site(refCent);
        TForm_famille form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Définition des familles"));
        QCOMPARE(Title(form), QStringLiteral("Famille 1"));
        // S1 to S4 are enabled on every model listed; S5 to S8 only with eightSectors.
        for (int sector = 1; sector <= 8; ++sector)
            QCOMPARE(Child<QWidget>(form, QStringLiteral("DBCheckBox_S%1").arg(sector))->isEnabled(),
                     sector <= 4 || eightSectors);
        for (const QString name :
             {"DBRadioGroup_Restrict", "DBComboBox_J1", "DBComboBox_V20", "DBEdit_H20", "SpeedButton_Efface"})
            QCOMPARE(Child<QWidget>(form, name)->isEnabled(), timeRestrictions);
        auto *restriction = Child<QComboBox>(form, "DBComboBox_Restrict");
        // Without time restrictions the combo drops "A.temp", leaving 3 entries.
        QCOMPARE(restriction->count(), timeRestrictions ? 4 : 3);
        QCOMPARE(restriction->findText(QStringLiteral("A.temp")) >= 0, timeRestrictions);
        // The family table is already in Edit once the form is shown.
        QCOMPARE(Site_Bd->Table_famille.state(), dbase::Dataset::State::Edit);
        Press(form, "Last");
        QCOMPARE(Title(form), QStringLiteral("Famille %1").arg(rows));
        QCOMPARE(RecordButtons(form), QStringLiteral("1100"));
    }

    // On the model without timed arming, a family holding it shows no choice
    // and keeps it; the disabled time restriction still shows its value.
    void timedArmingKeptWhereNotOffered()
    {
        DetectionSite site(QStringLiteral("7411"), QStringLiteral("306/xxx"));
        // Family 1 holds "Marche" with VAL_HORL "Q"; family 2 holds "A.temp", which 7411 does not
        // offer.
        StoreRow("FAMILLE.DBF", 1, {{"REST_MES", "Marche"}, {"VAL_HORL", "Q"}});
        StoreRow("FAMILLE.DBF", 2, {{"REST_MES", "A.temp"}});
        TForm_famille form(nullptr);
        ShowForm(form);
        auto *restriction = Child<QComboBox>(form, "DBComboBox_Restrict");
        QCOMPARE(restriction->currentText(), QStringLiteral("Marche"));
        // The disabled radio group still shows VAL_HORL "Q" as button id 3.
        QCOMPARE(Buttons(form, "DBRadioGroup_Restrict")->checkedId(), 3);
        Press(form, "Next");
        // Family 2's "A.temp" has no entry in the combo, so nothing is selected.
        QCOMPARE(restriction->currentIndex(), -1);
        QCOMPARE(Buttons(form, "DBRadioGroup_Restrict")->checkedId(), 0);
        Child<QLineEdit>(form, "DBEdit_Nom")->setFocus();
        // Typing in the name modifies the record, so the close must post it without losing
        // "A.temp".
        QTest::keyClicks(Child<QLineEdit>(form, "DBEdit_Nom"), QStringLiteral("X"));
        form.closeButton()->click();
        QCOMPARE(site.stored("FAMILLE.DBF", 2, "REST_MES"), QStringLiteral("A.temp"));
        QCOMPARE(site.stored("FAMILLE.DBF", 2, "NOM"), QStringLiteral("X"));
        QCOMPARE(site.stored("FAMILLE.DBF", 1, "VAL_HORL"), QStringLiteral("Q"));
    }

    // The user's choices reach the family shown; closing posts them without
    // a move.
    void choicesArePostedAtClose()
    {
        DetectionSite site(QStringLiteral("7440"));
        TForm_famille form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        Press(form, "Next");
        Press(form, "Next");
        QCOMPARE(Title(form), QStringLiteral("Famille 3"));
        auto *name = Child<QLineEdit>(form, "DBEdit_Nom");
        // "$" and "é" are refused with a beep each, giving 2 beeps, and "Cadres" is what gets
        // stored.
        Retype(name, QStringLiteral("Cadres $é"));
        QCOMPARE(recorder.beeps, 2);
        // Button id 3 stores VAL_HORL "Q", and id 1 of the sector choice stores CHOIX_SECT "N".
        Buttons(form, "DBRadioGroup_Restrict")->button(3)->click();
        Buttons(form, "DBRadioGroup_Ch_Sect")->button(1)->click();
        Child<QAbstractButton>(form, "DBCheckBox_S8")->click();
        auto *rights = Child<QComboBox>(form, "DBComboBox_Droits");
        rights->setFocus();
        QTest::keyClick(rights, Qt::Key_Down); // "Armement" to "Consultation"
        // No move follows these edits: the close itself posts family 3.
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(site.stored("FAMILLE.DBF", 3, "NOM"), QStringLiteral("Cadres"));
        QCOMPARE(site.stored("FAMILLE.DBF", 3, "VAL_HORL"), QStringLiteral("Q"));
        QCOMPARE(site.stored("FAMILLE.DBF", 3, "CHOIX_SECT"), QStringLiteral("N"));
        QCOMPARE(site.stored("FAMILLE.DBF", 3, "S8"), QStringLiteral("O"));
        QCOMPARE(site.stored("FAMILLE.DBF", 3, "DROIT"), QStringLiteral("Consultation"));
        QVERIFY(recorder.messages.isEmpty());
    }
};

VARNELIS_UI_TEST_MAIN(TestFormFamille)
#include "test_form_famille.moc"
