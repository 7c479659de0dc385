/*
 * Tests the code dialog and the badge dialog against a detection site built per test from a
 * reference such as "7420". The tests check what each dialog shows, which entries its validate
 * button refuses, and what reaches the DBF tables. Each test may seed table rows with StoreRow,
 * then shows a form, loads a grid row, fills edits and validates. It then reads back the recorded
 * messages, the focused widget's name and the stored fields. Grid rows count from 0 while the
 * table rows read through the site count from 1, hence every row + 1. A refused validation must
 * leave the table file byte for byte as it was.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_badge.h"
#include "config/detection/form_code.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A slot's number as the user leaves it in the zone, typed or pasted.
void TypeNumber(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // QLineEdit::setText clears the modified flag, so it is set back, as a user's edit would leave
    // it.
    edit->setModified(true);
}

// Loads a grid row (from 0); the table holds it at the next row (from 1).
void Load(ui::GridEditForm &form, int row)
{
    form.grid()->selectRow(row);
    // The modify button copies the selected row into the edit fields, so the row must be selected
    // first.
    form.modifyButton()->click();
}

// Validates with the focus in the name edit, as after typing the name.
void Validate(ui::GridEditForm &form)
{
    Child<QLineEdit>(form, "Edit_nom")->setFocus();
    form.validateButton()->click();
}

// Gives the object name of the widget holding focus in the form, or an empty QString when none has
// it, so it compares directly with the expected names in the data rows.
QString Focused(QWidget &form)
{
    return form.focusWidget() ? form.focusWidget()->objectName() : QString();
}

} // namespace

// Each private slot is a QtTest test; a slot ending in _data supplies rows, and QtTest runs the
// matching test once per row, each value read with QFETCH.
class TestFormCodeBadge : public QObject {
    Q_OBJECT
private slots:
    void codeSlots_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("families");
        // Reference 7420 gives a code table of 20 slots with 5 families, and 7421 gives 100 slots
        // with 9.
        QTest::newRow("7420") << "7420" << 20 << 5;
        QTest::newRow("7421") << "7421" << 100 << 9;
    }

    // The model chooses the table and the families; the family list and the
    // rights hide on the three master slotCount.
    void codeSlots()
    {
        QFETCH(QString, refCent);
        QFETCH(int, slotCount);
        QFETCH(int, families);
        DetectionSite site(refCent);
        TForm_code form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Détail des codes."));
        QCOMPARE(form.grid()->gridModel()->rowCount(), slotCount);
        auto *family = Child<QComboBox>(form, "ComboBox_famille");
        auto *rights = Child<ui::ChoiceGroup>(form, "Radio_droits");
        QCOMPARE(family->count(), families);
        // The code dialog's families count from 1: with 5 items the last is "Famille 5", unlike
        // the badge list, which begins at "Famille 0".
        QCOMPARE(family->itemText(families - 1), QStringLiteral("Famille %1").arg(families));
        // With 20 slots, grid row 16 still shows the rights while row 17 hides them, so the last
        // three rows are the master slots.
        form.grid()->selectRow(slotCount - 4);
        QVERIFY(rights->isVisibleTo(&form));
        form.grid()->selectRow(slotCount - 3);
        QVERIFY(!rights->isVisibleTo(&form));
        QVERIFY(!family->isVisibleTo(&form));
        // Back on an ordinary slot, the family list shows again and holds a selection.
        form.grid()->selectRow(0);
        QVERIFY(family->isVisibleTo(&form));
        QVERIFY(family->currentIndex() >= 0);
    }

    // Crossing into the master slots hides controls, yet the dialog keeps its
    // size and its buttons their places.
    void masterSlotsKeepTheLayout()
    {
        DetectionSite site(QStringLiteral("7420"));
        TForm_code form(nullptr);
        ShowForm(form);
        form.grid()->selectRow(0);
        // Snapshot taken on an ordinary slot, compared after moving to master row 19 and again
        // after returning to row 1.
        const QStringList userSlot = SizeAndButtonPlaces(form);
        form.grid()->selectRow(19);
        // Pending events are processed so that any layout change queued by hiding the controls is
        // applied before the comparison.
        QApplication::processEvents();
        QVERIFY(!Child<ui::ChoiceGroup>(form, "Radio_droits")->isVisibleTo(&form));
        QCOMPARE(SizeAndButtonPlaces(form), userSlot);
        form.grid()->selectRow(1);
        QCOMPARE(SizeAndButtonPlaces(form), userSlot);
    }

    // Each check of "&Valider", in order: its message, where the focus
    // goes, and the table unchanged after a refusal.
    void codeValidation_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("stored");
        const QString name = QStringLiteral("Edit_nom");
        const QString code = QStringLiteral("MaskEdit_code");
        // An empty code on an ordinary slot is accepted and stores nothing, while master row 18
        // refuses even a single blank.
        QTest::newRow("free slot") << 2 << ""
                                   << ""
                                   << "DBGrid1"
                                   << "";
        QTest::newRow("master needs a code") << 18 << " "
                                             << "Code obligatoire." << name << "";
        QTest::newRow("too short") << 2 << "123"
                                   << "Code 4 à 6 chiffres obligatoires." << code << "";
        // Grid row 4 is table row 5, seeded with 5555; 4321 belongs to table row 2, so the entry
        // is refused and 5555 stays.
        QTest::newRow("held by another slot") << 4 << "4321"
                                              << "Ce code existe déja." << name << "5555";
        // Grid row 1 is table row 2 itself, so retyping its own 4321 is not taken as a duplicate.
        QTest::newRow("own code again") << 1 << "4321"
                                        << ""
                                        << "DBGrid1"
                                        << "4321";
        // Blanks are stripped before the length check: " 1 234" stores "1234".
        QTest::newRow("blanks removed") << 2 << " 1 234"
                                        << ""
                                        << "DBGrid1"
                                        << "1234";
        // The code is stored as text, so a leading zero survives; six digits is the top of the 4
        // to 6 range.
        QTest::newRow("six digits, leading zero") << 2 << "012345"
                                                  << ""
                                                  << "DBGrid1"
                                                  << "012345";
        QTest::newRow("master with a code") << 19 << "9876"
                                            << ""
                                            << "DBGrid1"
                                            << "9876";
    }

    void codeValidation()
    {
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, stored);
        DetectionSite site(QStringLiteral("7420"));
        // Table rows 2 and 5 (grid rows 1 and 4) are seeded before the form is built, so the form
        // reads them when shown.
        StoreRow("CODE_20.DBF", 2, {{"CODE", "4321"}});
        StoreRow("CODE_20.DBF", 5, {{"CODE", "5555"}});
        TForm_code form(nullptr);
        ShowForm(form);
        Load(form, row);
        TypeNumber(Child<QLineEdit>(form, "MaskEdit_code"), code);
        // Taken after typing but before validating, so a refusal can be checked to leave the file
        // untouched.
        const QByteArray before = site.bytes("CODE_20.DBF");
        MessageRecorder recorder;
        Validate(form);
        // A refusal records exactly one message; an accepted entry records none.
        QCOMPARE(recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(Focused(form), focus);
        if (!message.isEmpty())
            QCOMPARE(site.bytes("CODE_20.DBF"), before);
        QCOMPARE(site.stored("CODE_20.DBF", row + 1, "CODE"), stored);
    }

    // A master slot is stored with family "0" and the master right whatever
    // the hidden controls hold; an ordinary one with what they show.
    void masterSlotsKeepTheirRole()
    {
        DetectionSite site(QStringLiteral("7420"));
        TForm_code form(nullptr);
        ShowForm(form);
        // Grid row 3 is ordinary: family index 4 is stored as "5", because this list begins at
        // Famille 1, and the right and constraint are stored as set.
        Load(form, 3);
        Child<QComboBox>(form, "ComboBox_famille")->setCurrentIndex(4);
        Child<ui::ChoiceGroup>(form, "Radio_droits")->setCode(QStringLiteral("A"));
        Child<ui::ChoiceGroup>(form, "Radio_contrainte")->setCode(QStringLiteral("O"));
        TypeNumber(Child<QLineEdit>(form, "MaskEdit_code"), QStringLiteral("2468"));
        Validate(form);
        QCOMPARE(site.stored("CODE_20.DBF", 4, "FAMILLE"), QStringLiteral("5"));
        QCOMPARE(site.stored("CODE_20.DBF", 4, "DROIT"), QStringLiteral("A"));
        QCOMPARE(site.stored("CODE_20.DBF", 4, "CONT"), QStringLiteral("O"));

        // Grid row 17 is the first master slot of 20: the family and right chosen here are
        // overridden by "0" and "M" while the typed code is kept.
        Load(form, 17);
        TypeNumber(Child<QLineEdit>(form, "MaskEdit_code"), QStringLiteral("1357"));
        Child<QComboBox>(form, "ComboBox_famille")->setCurrentIndex(2);
        Child<ui::ChoiceGroup>(form, "Radio_droits")->setCode(QStringLiteral("U"));
        Validate(form);
        QCOMPARE(site.stored("CODE_20.DBF", 18, "CODE"), QStringLiteral("1357"));
        QCOMPARE(site.stored("CODE_20.DBF", 18, "FAMILLE"), QStringLiteral("0"));
        QCOMPARE(site.stored("CODE_20.DBF", 18, "DROIT"), QStringLiteral("M"));
    }

    // Pasted text keeps its digits only, with a beep, within the width.
    void pastedDigitsOnly_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("beep");
        // The letter, spaces and dash are dropped, and dropping them beeps.
        QTest::newRow("code") << "MaskEdit_code"
                              << "12 a-34"
                              << "1234" << true;
        // Digits past the code's six are cut without a beep, so the beep answers rejected
        // characters, not the width.
        QTest::newRow("code too long") << "MaskEdit_code"
                                       << "12345678"
                                       << "123456" << false;
        // The badge keeps its first 16 digits; the spaces bring the beep.
        QTest::newRow("badge") << "Edit_Badge"
                               << "0012 3456 7890 1234 99"
                               << "0012345678901234" << true;
    }

    void pastedDigitsOnly()
    {
        QFETCH(QString, edit);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(bool, beep);
        DetectionSite site(QStringLiteral("7441"));
        // Both dialogs derive from ui::GridEditForm, so one pointer serves either data row.
        std::unique_ptr<ui::GridEditForm> form;
        if (edit == QLatin1String("Edit_Badge"))
            form = std::make_unique<TForm_Badge>(nullptr);
        else
            form = std::make_unique<TForm_code>(nullptr);
        ShowForm(*form);
        auto *field = Child<QLineEdit>(*form, edit);
        field->setFocus();
        // The text goes through the clipboard and the paste shortcut, so the edit's own paste
        // handling filters it, as it would for a user.
        QApplication::clipboard()->setText(pasted);
        MessageRecorder recorder;
        QTest::keySequence(field, QKeySequence::Paste);
        QCOMPARE(field->text(), kept);
        QCOMPARE(recorder.beeps > 0, beep);
    }

    void badgeFamilies_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<QString>("lastFamily");
        QTest::newRow("20 slots") << "7420" << 20 << "Famille 5";
        // The badge family list begins at "Famille 0"; 20 slots end at "Famille 5" and 100 slots
        // at "Famille 9".
        QTest::newRow("100 slots") << "7440" << 100 << "Famille 9";
    }

    void badgeFamilies()
    {
        QFETCH(QString, refCent);
        QFETCH(int, slotCount);
        QFETCH(QString, lastFamily);
        DetectionSite site(refCent);
        TForm_Badge form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Détail des badges."));
        QCOMPARE(form.grid()->gridModel()->rowCount(), slotCount);
        auto *family = Child<QComboBox>(form, "ComboBox_famille");
        QCOMPARE(family->itemText(0), QStringLiteral("Famille 0"));
        QCOMPARE(family->itemText(family->count() - 1), lastFamily);
        // A newly shown badge form selects Famille 0.
        QCOMPARE(family->currentIndex(), 0);
    }

    // Every check runs before anything is written: the badge number, its
    // uniqueness, then the expiry date.
    void badgeValidation_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("storedBadge");
        QTest::addColumn<QString>("storedExpiry");
        const QString name = QStringLiteral("Edit_nom");
        // An empty badge is accepted on a free slot and leaves both fields empty.
        QTest::newRow("no badge") << 2 << ""
                                  << ""
                                  << ""
                                  << "DBGrid_badge"
                                  << ""
                                  << "";
        QTest::newRow("too short") << 2 << "123"
                                   << ""
                                   << "N° badge 4 à 16 chiffres obligatoires."
                                   << "Edit_Badge"
                                   << ""
                                   << "";
        // Four digits is the shortest badge accepted; expiry 15/06/27 is stored as 20270615, the
        // typed 27 read as 2027.
        QTest::newRow("four digits") << 2 << "1234"
                                     << "15/06/27"
                                     << ""
                                     << "DBGrid_badge"
                                     << "1234"
                                     << "20270615";
        QTest::newRow("sixteen digits") << 2 << "1234567890123456"
                                        << ""
                                        << ""
                                        << "DBGrid_badge"
                                        << "1234567890123456"
                                        << "";
        // Grid row 2 is refused the badge already held by table row 7, and the focus goes to the
        // name edit.
        QTest::newRow("held by slot 7") << 2 << "11112222"
                                        << ""
                                        << "Ce badge existe déja." << name << ""
                                        << "";
        // Grid row 6 is table row 7, so it may keep its own badge; the typed 01/01/25 stores
        // 20250101.
        QTest::newRow("own badge again") << 6 << "11112222"
                                         << "01/01/25"
                                         << ""
                                         << "DBGrid_badge"
                                         << "11112222"
                                         << "20250101";
        // The new badge 2468 is valid, yet an impossible date refuses the whole entry and 11112222
        // stays, so nothing is written before the date check passes.
        QTest::newRow("no such date") << 6 << "2468"
                                      << "31/02/24"
                                      << "'31/02/24' n'est pas une date correcte"
                                      << "MaskEdit_Expire"
                                      << "11112222"
                                      << "20250101";
        // A partly filled mask counts as a wrong date, and the message quotes the text with its
        // blanks.
        QTest::newRow("half a date") << 6 << "2468"
                                     << "12/  /  "
                                     << "'12/  /  ' n'est pas une date correcte"
                                     << "MaskEdit_Expire"
                                     << "11112222"
                                     << "20250101";
        // A fully blank mask clears the stored expiry instead of being refused.
        QTest::newRow("date cleared") << 6 << "11112222"
                                      << "  /  /  "
                                      << ""
                                      << "DBGrid_badge"
                                      << "11112222"
                                      << "";
    }

    void badgeValidation()
    {
        QFETCH(int, row);
        QFETCH(QString, badge);
        QFETCH(QString, expiry);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, storedBadge);
        QFETCH(QString, storedExpiry);
        DetectionSite site(QStringLiteral("7420"));
        // Seeds table row 7, which grid row 6 loads for the own-badge and date cases.
        StoreRow("BADG_20.DBF", 7, {{"BADGE", "11112222"}, {"EXPIRE", "01/01/2025"}});
        TForm_Badge form(nullptr);
        ShowForm(form);
        Load(form, row);
        TypeNumber(Child<QLineEdit>(form, "Edit_Badge"), badge);
        Child<QLineEdit>(form, "MaskEdit_Expire")->setText(expiry);
        const QByteArray before = site.bytes("BADG_20.DBF");
        MessageRecorder recorder;
        Validate(form);
        QCOMPARE(recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(Focused(form), focus);
        if (!message.isEmpty())
            QCOMPARE(site.bytes("BADG_20.DBF"), before);
        QCOMPARE(site.stored("BADG_20.DBF", row + 1, "BADGE"), storedBadge);
        QCOMPARE(site.stored("BADG_20.DBF", row + 1, "EXPIRE"), storedExpiry);
    }

    // A stored date reads back as itself through the two-digit year, in any
    // century, and keeps its century while its year is left as shown; a
    // two-digit year the user types is 20yy.
    void badgeDateCentury_data()
    {
        QTest::addColumn<QString>("before"); // as the table layer takes a date
        QTest::addColumn<QString>("typed");  // empty: the date left as shown
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("message");
        // Left as shown, dates in 2150, 2080 and 1998 keep their century even though the mask
        // shows only two year digits.
        QTest::newRow("2150 left as shown") << "01/03/2150" << QString() << "21500301" << QString();
        QTest::newRow("2080 left as shown") << "01/03/2080" << QString() << "20800301" << QString();
        QTest::newRow("1998 left as shown") << "31/12/1998" << QString() << "19981231" << QString();
        // Typed over a 2025 date, 99 gives 2099 and 80 gives 2080: a typed year is 20yy.
        QTest::newRow("99 typed") << "01/01/2025"
                                  << "31/12/99"
                                  << "20991231" << QString();
        QTest::newRow("80 typed") << "01/01/2025"
                                  << "01/03/80"
                                  << "20800301" << QString();
        // Retyping the shown 01/03/50 over 2150 keeps 2150, and changing only the day to 02 still
        // gives 21500302.
        QTest::newRow("same text typed over 2150") << "01/03/2150"
                                                   << "01/03/50"
                                                   << "21500301" << QString();
        QTest::newRow("other day typed over 2150") << "01/03/2150"
                                                   << "02/03/50"
                                                   << "21500302" << QString();
        // Changing the month of a 1998 date to 30/11/98 stays in the 1900s: 19981130.
        QTest::newRow("other month typed over 1998") << "31/12/1998"
                                                     << "30/11/98"
                                                     << "19981130" << QString();
        // Once the year digits change, 51 is read as 2051, not 2151.
        QTest::newRow("year typed over 2150") << "01/03/2150"
                                              << "01/03/51"
                                              << "20510301" << QString();
        // 2100 is no leap year: the date is refused, the row stays.
        QTest::newRow("29 February typed over 2100") << "01/03/2100"
                                                     << "29/02/00"
                                                     << "21000301"
                                                     << "'29/02/00' n'est pas une date correcte";
    }

    void badgeDateCentury()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, storedAfter);
        QFETCH(QString, message);
        DetectionSite site(QStringLiteral("7420"));
        StoreRow("BADG_20.DBF", 1, {{"BADGE", "1234"}, {"EXPIRE", before}});
        TForm_Badge form(nullptr);
        ShowForm(form);
        Load(form, 0);
        // An empty typed value leaves the loaded date in the mask untouched, which is the "left as
        // shown" case.
        if (!typed.isEmpty())
            Child<QLineEdit>(form, "MaskEdit_Expire")->setText(typed);
        MessageRecorder recorder;
        Validate(form);
        QCOMPARE(site.stored("BADG_20.DBF", 1, "EXPIRE"), storedAfter);
        QCOMPARE(recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A stored date reads back as itself through the two-digit year.
    void badgeDateRoundTrip()
    {
        DetectionSite site(QStringLiteral("7420"));
        // FAMILLE "3" loads as index 3, since this list begins at Famille 0.
        StoreRow("BADG_20.DBF", 1, {{"EXPIRE", "31/12/1998"}, {"FAMILLE", "3"}});
        TForm_Badge form(nullptr);
        ShowForm(form);
        Load(form, 0);
        QCOMPARE(Child<QLineEdit>(form, "MaskEdit_Expire")->text(), QStringLiteral("31/12/98"));
        QCOMPARE(Child<QComboBox>(form, "ComboBox_famille")->currentIndex(), 3);
        Validate(form);
        // Validated unchanged, the shown 98 is not turned into 2098: the stored century 19 is
        // kept.
        QCOMPARE(site.stored("BADG_20.DBF", 1, "EXPIRE"), QStringLiteral("19981231"));
        QCOMPARE(site.stored("BADG_20.DBF", 1, "FAMILLE"), QStringLiteral("3"));
    }
};

// The macro from the test-main header runs this class; the .moc include after it is needed because
// a Q_OBJECT class is declared in this .cpp file.
VARNELIS_UI_TEST_MAIN(TestFormCodeBadge)
#include "test_form_code_badge.moc"
