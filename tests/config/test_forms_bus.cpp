// The keypad and reader forms: both show only the devices the site row
// declares on the central's bus.
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_clavier.h"
#include "config/detection/form_lectprox.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/spin_button.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QToolButton>

namespace {

// Builds the bus declaration for DetectionSite: always eight keys, the prefix plus "00" to "07",
// each "O" when its index is listed and "N" otherwise. Declared("CL_ADR", {0, 2}) gives "O" for
// CL_ADR00 and CL_ADR02 and "N" for the six others. An empty list declares nothing, and indexes
// outside 0..7 are ignored.
QHash<QString, QString> Declared(const QString &prefix, const QList<int> &addresses)
{
    QHash<QString, QString> values;
    for (int n = 0; n < 8; ++n)
        values[prefix + QStringLiteral("0%1").arg(n)] = addresses.contains(n) ? "O" : "N";
    return values;
}

// Finds the named navigator and returns its tool button at position which. The First, Prior, Next,
// Last enum below indexes that list, so the buttons must come back in that order, and at() asserts
// if fewer are found.
QToolButton *NavButton(QWidget &form, const QString &navigator, int which)
{
    return Child<QWidget>(form, navigator)->findChildren<QToolButton *>().at(which);
}

enum { First, Prior, Next, Last };

} // namespace

class TestFormsBus : public QObject {
    Q_OBJECT
private slots:
    // No device declared: every control disabled, no table opened, nothing written.
    void emptyListOpensNoTable_data()
    {
        // One flag runs the same test for both forms: true picks the keypad form, the CL_ADR keys
        // and CLAVIER.DBF; false picks the reader form, LP_ADR and PROX.DBF.
        QTest::addColumn<bool>("keypads");
        QTest::newRow("keypads") << true;
        QTest::newRow("readers") << false;
    }

    void emptyListOpensNoTable()
    {
        QFETCH(bool, keypads);
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("307/xxx"),
                           Declared(keypads ? "CL_ADR" : "LP_ADR", {}));
        const QString file = keypads ? "CLAVIER.DBF" : "PROX.DBF";
        // The file's bytes are taken before the form exists, so the final comparison also catches
        // anything the close writes.
        const QByteArray before = site.bytes(file);
        // Held through the common base so that showing and closing run the same way for either
        // form.
        std::unique_ptr<ui::EditorForm> form;
        if (keypads)
            form = std::make_unique<TForm_clavier>(nullptr);
        else
            form = std::make_unique<TForm_LectProx>(nullptr);
        // Created before the form is shown, so a message raised while opening with no device would
        // also fail the last check.
        MessageRecorder recorder;
        ShowForm(*form);
        QVERIFY(!Child<QWidget>(*form, keypads ? "Panel_clavier" : "Panel_lecteur")->isEnabled());
        QVERIFY(!(keypads ? Site_Bd->Table_clavier : Site_Bd->Table_prox).isActive());
        // Close stays enabled although the panel is disabled; the next lines use it to leave the
        // form.
        QVERIFY(form->closeButton()->isEnabled());
        form->closeButton()->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(site.bytes(file), before);
        QVERIFY(recorder.messages.isEmpty());
    }

    // Keypads 0 and 2 only; lighting never editable; S5 to S8 locked on a
    // 4-sector model; a ticked sector reaches the row when the form moves.
    void keypadsOfTheBus()
    {
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"), Declared("CL_ADR", {0, 2}));
        TForm_clavier form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Détail des claviers."));
        auto *title = Child<QLabel>(form, "DBText1");
        QCOMPARE(title->text(), QStringLiteral("Clavier 0"));
        QVERIFY(!Child<QWidget>(form, "DBRadioGroup2")->isEnabled());
        QVERIFY(Child<QWidget>(form, "DBCheckBox_Sect4")->isEnabled());
        QVERIFY(!Child<QWidget>(form, "DBCheckBox_Sect5")->isEnabled());
        auto *s3 = Child<QCheckBox>(form, "DBCheckBox_Sect3");
        // The box's starting value is read from the form, so the check below holds whatever the
        // site fixture stores for S3.
        const bool wasTicked = s3->isChecked();
        s3->click();
        // With only keypads 0 and 2 declared, Last lands on keypad 2 and skips keypad 1; the move
        // also carries the S3 change on the first record into the table.
        NavButton(form, "DBNavigator1", Last)->click();
        QCOMPARE(title->text(), QStringLiteral("Clavier 2"));
        // Next is disabled on keypad 2, so the navigator holds just the two declared rows.
        QVERIFY(!NavButton(form, "DBNavigator1", Next)->isEnabled());
        // Record 1 must hold the opposite of the starting value, which proves the click toggled S3
        // and the move posted it.
        QCOMPARE(site.stored("CLAVIER.DBF", 1, "S3"), wasTicked ? QStringLiteral("N") : QStringLiteral("O"));
        form.closeButton()->click();
        // Closing the form closes the keypad table again.
        QVERIFY(!Site_Bd->Table_clavier.isActive());
    }

    void readersOfTheBus()
    {
        // Readers 1 and 4 are declared, so the form opens on reader 1 and Next goes straight to
        // reader 4.
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"), Declared("LP_ADR", {1, 4}));
        TForm_LectProx form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Détail lecteurs Proximités."));
        auto *title = Child<QLabel>(form, "DBText_Nom_Lecteur");
        QCOMPARE(title->text(), QStringLiteral("Lecteur proximité 1"));
        // Unlike the keypad case, the eighth sector box is enabled on this site.
        QVERIFY(Child<QWidget>(form, "DBCheckBox_Sect8")->isEnabled());
        NavButton(form, "DBNavigator_lecteur", Next)->click();
        QCOMPARE(title->text(), QStringLiteral("Lecteur proximité 4"));
        // Last is disabled on reader 4, so readers 2 and 3 are left out of the navigation.
        QVERIFY(!NavButton(form, "DBNavigator_lecteur", Last)->isEnabled());
    }

    // The free-access clock can be chosen with firmware 307 only.
    void freeAccessNeeds307_data()
    {
        // Each row pairs a version string with whether the free-access combo is enabled; only the
        // 307 row expects it to be editable.
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("editable");
        QTest::newRow("307") << "307/xxx" << true;
        QTest::newRow("306") << "306/xxx" << false;
        QTest::newRow("205") << "205/xxx" << false;
    }

    void freeAccessNeeds307()
    {
        QFETCH(QString, version);
        QFETCH(bool, editable);
        DetectionSite site(QStringLiteral("7440"), version, Declared("LP_ADR", {0}));
        TForm_LectProx form(nullptr);
        ShowForm(form);
        auto *list = Child<QComboBox>(form, "DBComboBox_Acces_Libre");
        QCOMPARE(list->isEnabled(), editable);
        // Editable or not, the combo shows the LIBRE value stored in the first reader record.
        QCOMPARE(list->currentText(), site.stored("PROX.DBF", 1, "LIBRE"));
    }

    // The door timings are checked at every change; an emptied badge length
    // becomes 4 at once.
    void readerNumbersCheckedAtEveryChange_data()
    {
        // Each row names a line edit, the text typed into it, the text expected right after, and
        // the message expected, empty when none. The rows show the clamps: relay 200 becomes 180
        // with a message, and a cleared relay or open-door field silently becomes 0. The passage
        // field never goes below 1, so both "" and "0" become 1.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("relay 200") << "DBEdit_Relais"
                                   << "200"
                                   << "180"
                                   << "Temporisation relais > 180s";
        QTest::newRow("relay cleared") << "DBEdit_Relais"
                                       << ""
                                       << "0"
                                       << "";
        QTest::newRow("passage 241") << "DBEdit_Retard_Porte"
                                     << "241"
                                     << "240"
                                     << "Autorisation passage > 240s";
        QTest::newRow("passage cleared") << "DBEdit_Retard_Porte"
                                         << ""
                                         << "1"
                                         << "";
        QTest::newRow("passage 0") << "DBEdit_Retard_Porte"
                                   << "0"
                                   << "1"
                                   << "";
        QTest::newRow("open door cleared") << "DBEdit_CtAl"
                                           << ""
                                           << "0"
                                           << "";
        QTest::newRow("open door 181") << "DBEdit_CtAl"
                                       << "181"
                                       << "180"
                                       << "Alarme porte ouverte > 180s";
        QTest::newRow("length cleared") << "DBEdit_Lg_Badge"
                                        << ""
                                        << "4"
                                        << "";
    }

    void readerNumbersCheckedAtEveryChange()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("307/xxx"), Declared("LP_ADR", {0}));
        TForm_LectProx form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *edit = Child<QLineEdit>(form, field);
        Retype(edit, typed);
        QCOMPARE(edit->text(), shown);
        // Messages are joined with '|', so an empty expected text means no message, and any extra
        // message makes the comparison fail.
        QCOMPARE(recorder.texts().join('|'), message);
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // Maps each edit to the PROX.DBF column it is bound to, so the check below reads the same
        // field the row changed.
        const QHash<QString, QString> columns = {{"DBEdit_Relais", "RELAIS"},
                                                 {"DBEdit_Retard_Porte", "CP_RET"},
                                                 {"DBEdit_CtAl", "CP_AL"},
                                                 {"DBEdit_Lg_Badge", "LG"}};
        // After closing, the first reader record holds the corrected text, not the typed one.
        QCOMPARE(site.stored("PROX.DBF", 1, columns.value(field)), shown);
    }

    // The badge length is typed digit by digit and checked when the field is
    // left: a value out of range stays for the user to correct, and the form
    // keeps it from being stored.
    void badgeLengthCheckedOnLeaving_data()
    {
        // Rows 12 and 16 are accepted, which puts the upper bound at 16; 3 and 17 each get their
        // own message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("12") << "12"
                            << "";
        QTest::newRow("16") << "16"
                            << "";
        QTest::newRow("3") << "3"
                           << "Longueur n° badge < 4";
        QTest::newRow("17") << "17"
                            << "Longueur n° badge > 16";
    }

    void badgeLengthCheckedOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("307/xxx"), Declared("LP_ADR", {0}));
        // The stored length is read before the form opens, so a refused value can be shown to
        // leave it unchanged.
        const QString stored = site.stored("PROX.DBF", 1, "LG");
        TForm_LectProx form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *length = Child<QLineEdit>(form, "DBEdit_Lg_Badge");
        Retype(length, typed);
        // Typing alone keeps the text as typed and raises nothing: the check waits until the field
        // is left.
        QCOMPARE(length->text(), typed);
        QVERIFY(recorder.messages.isEmpty());

        // Tab leaves the field, and processEvents lets any check queued by the focus change run
        // before the close.
        QTest::keyClick(length, Qt::Key_Tab);
        QCoreApplication::processEvents();
        form.closeButton()->click();
        // For an accepted length the form closes at once and the typed value is stored.
        if (message.isEmpty()) {
            QVERIFY(recorder.messages.isEmpty());
            QVERIFY(!form.isVisible());
            QCOMPARE(site.stored("PROX.DBF", 1, "LG"), typed);
            return;
        }
        // A refused length yields the same message twice over the Tab and the close attempt. The
        // form stays open with focus and text back in the field, and the row is unchanged.
        QCOMPARE(recorder.texts(), QStringList({message, message}));
        QVERIFY(form.isVisible());
        QVERIFY(length->hasFocus());
        QCOMPARE(length->text(), typed);
        QCOMPARE(site.stored("PROX.DBF", 1, "LG"), stored);
    }

    // The form opens on its first sector box, and the Tab key follows the
    // layout down to "&Fermer".
    void readersTabOrder()
    {
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("307/xxx"), Declared("LP_ADR", {0}));
        TForm_LectProx form(nullptr);
        ShowForm(form);
        // Only these widgets are checked, in this order; the other sector boxes, and any other
        // focusable widget between them, are dropped from the walk below.
        const QStringList expected{"DBCheckBox_Sect1",       "DBCheckBox_Sect8",   "DBEdit_Relais",
                                   "DBEdit_Retard_Porte",    "DBEdit_CtAl",        "DBComboBox_Acces_Libre",
                                   "DBComboBox_Secours",     "DBEdit_Lg_Badge",    "DBEdit_Badge",
                                   "Button_abandon"};
        QStringList walk = TabWalk();
        // Filtering keeps the relative order, so the test fails if an expected widget is missing
        // or out of place, but not if others sit between them.
        walk.removeIf([&](const QString &name) { return !expected.contains(name); });
        QCOMPARE(walk, expected);
    }

    void badgeNumberTakesDigitsOnly()
    {
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("307/xxx"), Declared("LP_ADR", {0}));
        TForm_LectProx form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *badge = Child<QLineEdit>(form, "DBEdit_Badge");
        // Each of the two letters is refused with one beep, leaving "123", which is also what the
        // close stores.
        Retype(badge, QStringLiteral("12a3b"));
        QCOMPARE(badge->text(), QStringLiteral("123"));
        QCOMPARE(recorder.beeps, 2);
        form.closeButton()->click();
        QCOMPARE(site.stored("PROX.DBF", 1, "BADGE"), QStringLiteral("123"));
    }
};

VARNELIS_UI_TEST_MAIN(TestFormsBus)
#include "test_forms_bus.moc"
