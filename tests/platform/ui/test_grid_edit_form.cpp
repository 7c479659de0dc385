/*
 * Drives a grid edit form over a fixture table the way a user does and checks what reaches the
 * table. NameForm supplies the form's hooks: setUp opens the table, loadZone copies a row's NOM
 * and CHOIX into the zone's widgets, zoneAccepted may refuse the name, and storeZone writes them
 * back. Each test builds a fresh fixture and form, shows it, then compares the fixture's stored
 * bytes or fields before and after a validate. Grid rows count from 0 while the table's record
 * numbers count from 1, so view row 1 is record 2.
 */
#include "support/fixture_table.h"
#include "support/form_driver.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_edit_form.h"
#include "platform/dbase/user_error.h"
#include "platform/ui/messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A grid form over the fixture table whose zone edits NOM and CHOIX. It
// refuses the name "refus" and fails half-way through writing "panne".
class NameForm : public ui::GridEditForm {
public:
    // The fixture is held by reference, so it must outlive the form; every test declares it first
    // so it is destroyed last. The first name in the list becomes the grid's object name, as
    // gridFollowsTheCursor checks.
    explicit NameForm(FixtureTable &fixture)
        : GridEditForm(nullptr, QStringLiteral("Essai"), &fixture.table,
                       {QStringLiteral("DBGrid_essai"), QStringLiteral("Grille"), QStringLiteral("Button_modif"),
                        QStringLiteral("Copie"), QStringLiteral("Modifie")})
        , fixture(fixture)
    {
        // The zone's widgets are children of zone(), so they are shown and freed with it.
        name = new QLineEdit(zone());
        // Codes and captions are the same two strings, so a stored code outside them leaves the
        // group with no item chosen (index -1).
        choice = new ui::ChoiceGroup(QStringLiteral("Choix"), {"Marche", "Arrêt"}, {"Marche", "Arrêt"}, zone());
        auto *layout = new QVBoxLayout(zone());
        layout->addWidget(name);
        layout->addWidget(choice);
    }

    QLineEdit *name;
    ui::ChoiceGroup *choice;

protected:
    // Opens the table before asking the grid for rows.
    void setUp() override
    {
        fixture.table.open();
        showRows(3);
    }
    void loadZone(dbase::Dataset &row) override
    {
        name->setText(ui::ColumnText(row, QStringLiteral("NOM")));
        choice->setCode(ui::ColumnText(row, QStringLiteral("CHOIX")));
    }
    // A refusal shows the error box aimed at the name field, which ErrorBox focuses again, and the
    // table stays as it was.
    bool zoneAccepted() override
    {
        if (name->text() != QLatin1String("refus"))
            return true;
        ui::ErrorBox(QStringLiteral("Nom refusé"), name);
        return false;
    }
    void storeZone(dbase::Dataset &row) override
    {
        // NOM is written before the throw, so "panne" fails with a row already half-changed that
        // the form must undo; unknownChoiceKeptAndFailedWriteUndone relies on this order.
        row.fieldByName(QStringLiteral("NOM")).setAsString(name->text());
        ui::StoreChosen(row, QStringLiteral("CHOIX"), choice->code());
        if (name->text() == QLatin1String("panne"))
            throw UserError(QStringLiteral("Panne d'écriture"));
    }

private:
    FixtureTable &fixture;
};

// The grid's current view row, from 0; record n of the table is row n-1.
int CurrentRow(NameForm &form)
{
    return form.grid()->currentIndex().row();
}

} // namespace

class TestGridEditForm : public QObject {
    Q_OBJECT
private slots:
    // The grid's selection and the dataset's cursor follow each other, and
    // the row header marks the current row.
    void gridFollowsTheCursor()
    {
        FixtureTable fixture;
        NameForm form(fixture);
        ShowForm(form);
        QCOMPARE(form.grid()->objectName(), QStringLiteral("DBGrid_essai"));
        QCOMPARE(CurrentRow(form), 0);
        QVERIFY(form.grid()->hasFocus());

        // Selecting view row 2 moves the dataset to record 3, and moving the dataset to record 2
        // selects view row 1.
        form.grid()->selectRow(2);
        QCOMPARE(fixture.table.recNo(), 3);
        fixture.table.moveTo(2);
        QCOMPARE(CurrentRow(form), 1);
        ui::DatasetGridModel *model = form.grid()->gridModel();
        // Only the current row's header carries a marker: row 1 after moveTo(2), while row 2 shows
        // none.
        QVERIFY(!model->headerData(1, Qt::Vertical).toString().isEmpty());
        QVERIFY(model->headerData(2, Qt::Vertical).toString().isEmpty());
        // Cells are read-only, so edits go through the zone.
        QCOMPARE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable, Qt::ItemFlags());
    }

    // "&Valider" writes only a loaded row, into that row, and only once the
    // zone is accepted.
    void validateWritesTheLoadedRow()
    {
        FixtureTable fixture;
        NameForm form(fixture);
        ShowForm(form);
        MessageRecorder recorder;
        const QByteArray before = fixture.bytes();
        // Before any row is loaded the button is off, and a direct validateZone writes nothing.
        QVERIFY(!form.validateButton()->isEnabled());
        form.validateZone();
        QCOMPARE(fixture.bytes(), before);

        form.grid()->selectRow(1);
        // View row 1 is record 2, whose NOM is Garage.
        form.modifyButton()->click();
        QCOMPARE(form.name->text(), QStringLiteral("Garage"));
        QVERIFY(form.validateButton()->isEnabled());
        form.grid()->selectRow(2); // the selection moves on; the zone stays Garage's
        form.name->setText(QStringLiteral("refus"));
        // zoneAccepted refuses "refus": one error message, and the bytes are as before.
        form.validateButton()->click();
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Nom refusé")});
        QCOMPARE(fixture.bytes(), before);

        form.name->setText(QStringLiteral("Atelier"));
        form.validateButton()->click();
        // The write lands in record 2, the loaded row, not record 3 where the selection stood;
        // afterwards the selection is back on view row 1, the dataset in Browse and the focus on
        // the grid.
        QCOMPARE(fixture.stored(2, "NOM"), QStringLiteral("Atelier"));
        QCOMPARE(fixture.stored(3, "NOM"), QStringLiteral("Bureau"));
        QCOMPARE(CurrentRow(form), 1);
        QCOMPARE(fixture.table.state(), dbase::Dataset::State::Browse);
        QVERIFY(form.grid()->hasFocus());
    }

    // A choice the zone cannot show is kept; a write that fails half-way
    // leaves the row as it was.
    void unknownChoiceKeptAndFailedWriteUndone()
    {
        FixtureTable fixture;
        NameForm form(fixture);
        ShowForm(form);
        form.grid()->selectRow(1); // CHOIX "Indiferent": no item
        form.modifyButton()->click();
        QCOMPARE(form.choice->index(), -1);
        form.validateButton()->click();
        // Validating with no item chosen leaves the old code stored.
        QCOMPARE(fixture.stored(2, "CHOIX"), QStringLiteral("Indiferent"));

        const QByteArray before = fixture.bytes();
        form.name->setText(QStringLiteral("panne"));
        MessageRecorder recorder;
        // storeZone sets NOM then throws; the whole fixture keeps its bytes, the dataset returns
        // to Browse, the field reads the stored Garage again, and the throw's text is shown once.
        QTest::mouseClick(form.validateButton(), Qt::LeftButton); // reported as the program does
        QCOMPARE(fixture.bytes(), before);
        QCOMPARE(fixture.table.state(), dbase::Dataset::State::Browse);
        QCOMPARE(fixture.table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Garage"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Panne d'écriture")});
    }

    // A double-click loads the row clicked.
    void doubleClickLoads()
    {
        FixtureTable fixture;
        NameForm form(fixture);
        ShowForm(form);
        QWidget *cells = form.grid()->viewport();
        // Centre of view row 2's first cell, in viewport coordinates as mouse events sent to the
        // viewport need.
        const QRect third = form.grid()->visualRect(form.grid()->gridModel()->index(2, 0));
        // A single click selects the row first, as a real double-click starts with one.
        QTest::mouseClick(cells, Qt::LeftButton, {}, third.center());
        QTest::mouseDClick(cells, Qt::LeftButton, {}, third.center());
        QCOMPARE(form.name->text(), QStringLiteral("Bureau"));
        // loadedRow counts from 1, like recNo: view row 2 is record 3, Bureau.
        QCOMPARE(form.loadedRow(), 3);
    }

    // SelectItemText returns false for a text no item has and clears the current index to -1
    // rather than keeping the old choice.
    void listShowsNoEntryForAnUnknownText()
    {
        QComboBox list;
        list.addItems({"Famille 1", "Famille 2"});
        list.setCurrentIndex(1);
        QVERIFY(!ui::SelectItemText(&list, QStringLiteral("Famille 7")));
        QCOMPARE(list.currentIndex(), -1);
        QVERIFY(ui::SelectItemText(&list, QStringLiteral("Famille 1")));
        QCOMPARE(list.currentIndex(), 0);
    }
};

VARNELIS_UI_TEST_MAIN(TestGridEditForm)
#include "test_grid_edit_form.moc"
