/*
 * Tests of the input definition form TForm_Entree, run on a temporary site from DetectionSite. On
 * that site ENTREE.DBF holds one row per input, and COD_ENT.DBF holds the "S<sector> <function>"
 * labels the form derives from those rows. Each test shows the form, drives its widgets by object
 * name, and reads the files back with site.stored, whose rows count from 1 while grid rows count
 * from 0. A row must be loaded before validate: the validate button is disabled until then, and it
 * writes only into the loaded row. SectorFunctionLabel, the label rule, is also checked on its
 * own.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_entree.h"
#include "config/detection/input_labels.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int Input011 = 8; // grid row of "011" (from 0); ENTREE.DBF and COD_ENT.DBF hold it at row 9

// Selects the grid row, then clicks modify to load it into the edit zone. The loaded row, not any
// later selection, is the row validate writes into (see validateWritesOnlyTheLoadedRow).
void Load(TForm_Entree &form, int row)
{
    form.grid()->selectRow(row);
    form.modifyButton()->click();
}

// Finds the ui::SpinEdit child with this object name, for SpinEdit_secteur_P, SpinEdit_retard and
// SpinEdit_ecoute.
ui::SpinEdit *Spin(TForm_Entree &form, const char *name)
{
    return Child<ui::SpinEdit>(form, QLatin1String(name));
}

// Collects the horizontal header texts in column order, so a test can compare the visible column
// set, which depends on the model: 18 titles with S1 to S8, 14 with S1 to S4.
QStringList GridTitles(TForm_Entree &form)
{
    QStringList titles;
    const ui::DatasetGridModel *model = form.grid()->gridModel();
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

} // namespace

class TestFormEntree : public QObject {
    Q_OBJECT
private slots:
    // Expected rule: the two-digit function code and its space give way to "S" plus the sector,
    // and the rest of the caption is kept whole. For example, "3" with "19 INUTILISEE" gives "S3
    // INUTILISEE", and a two-word caption such as "CLE IMPULSION" stays intact.
    void sectorFunctionLabel_data()
    {
        QTest::addColumn<QString>("sector");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("label");
        QTest::newRow("immediate") << "2"
                                   << "01 IMMEDIATE"
                                   << "S2 IMMEDIATE";
        QTest::newRow("unused") << "3"
                                << "19 INUTILISEE"
                                << "S3 INUTILISEE";
        QTest::newRow("full width") << "1"
                                    << "11 CLE IMPULSION"
                                    << "S1 CLE IMPULSION";
    }

    void sectorFunctionLabel()
    {
        QFETCH(QString, sector);
        QFETCH(QString, function);
        QFETCH(QString, label);
        QCOMPARE(SectorFunctionLabel(sector, function), label);
    }

    // On the largest site: load, change and validate an input, close, and
    // find the input and its label in the files.
    void roundTripOnTheLargestSite()
    {
        // Model 7441 with every module: the grid lists 128 inputs and all eight sector columns.
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"), DetectionSite::AllModules());
        TForm_Entree form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Définition des entrées"));
        QCOMPARE(form.grid()->gridModel()->rowCount(), 128);
        QCOMPARE(GridTitles(form), QStringList({"ENT", "FONCTION", "DESCRIPTIF", "CARIL", "EXCL", "PART", "SP", "ETAT",
                                                "RET", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "ZS"}));
        // SpinEdit_ecoute is enabled on this model; on the four-sector site of
        // unshowableValuesKept it is disabled.
        QVERIFY(Spin(form, "SpinEdit_ecoute")->isEnabled());

        Load(form, Input011);
        ui::SelectItemText(Child<QComboBox>(form, "Combo_fonction"), QStringLiteral("15 INCENDIE"));
        // Braces are kept as typed, as the DESCRIPTIF check below shows.
        Retype(Child<QLineEdit>(form, "Edit_descriptif"), QStringLiteral("Porte {garage}"));
        // ChoiceGroup is set by the stored code itself, here "O" for CARIL and "NO" for ETAT,
        // rather than by a button index.
        Child<ui::ChoiceGroup>(form, "Radio_carillon")->setCode(QStringLiteral("O"));
        Child<ui::ChoiceGroup>(form, "Radio_etat")->setCode(QStringLiteral("NO"));
        Retype(Spin(form, "SpinEdit_secteur_P"), QStringLiteral("7"));
        Retype(Spin(form, "SpinEdit_retard"), QStringLiteral("45"));
        Retype(Spin(form, "SpinEdit_ecoute"), QStringLiteral("12"));
        Child<QCheckBox>(form, "CheckBox_S8")->setChecked(true);
        // Validate writes the zone into grid row 8, which is file row 9, before the close.
        form.validateButton()->click();
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // After the close, neither of the form's two tables is active.
        QVERIFY(!Site_Bd->Table_entree.isActive());
        QVERIFY(!Site_Bd->Table_CodEnt.isActive());

        // Columns and expected values pair by index. The edits map as SpinEdit_secteur_P to SP
        // (7), SpinEdit_retard to RET (45), SpinEdit_ecoute to ZS (12) and CheckBox_S8 to S8.
        // EXCL, PART and S1 keep the values the site was created with.
        const QStringList columns = {"ENT", "FONCTION", "DESCRIPTIF", "CARIL", "EXCL", "PART",
                                     "SP",  "ETAT",     "RET",        "ZS",    "S1",   "S8"};
        const QStringList expected = {"011", "15 INCENDIE", "Porte {garage}", "O", "O", "O", "7", "NO", "45", "12", "N",
                                      "O"};
        // site.stored counts rows from 1, hence Input011 + 1, which is row 9.
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(site.stored("ENTREE.DBF", Input011 + 1, columns.at(i)), expected.at(i));
        // The label of input 011 is rebuilt from its new sector and function: 7 with "15 INCENDIE"
        // gives "S7 INCENDIE".
        QCOMPARE(site.stored("COD_ENT.DBF", Input011 + 1, "FONCTION"), QStringLiteral("S7 INCENDIE"));
        // Row 128, the last input, was not edited and carries the same label shape.
        QCOMPARE(site.stored("COD_ENT.DBF", 128, "FONCTION"), QStringLiteral("S1 IMMEDIATE"));
    }

    // "&Valider" needs a loaded row and writes into it, wherever the
    // selection has moved since.
    void validateWritesOnlyTheLoadedRow()
    {
        // Model 7420 with its default modules: 8 inputs in the grid.
        DetectionSite site(QStringLiteral("7420"));
        const QByteArray before = site.bytes("ENTREE.DBF");
        TForm_Entree form(nullptr);
        ShowForm(form);
        QCOMPARE(form.grid()->gridModel()->rowCount(), 8);
        // Nothing is loaded, so validate is disabled, and calling validateZone directly leaves
        // ENTREE.DBF unchanged byte for byte.
        QVERIFY(!form.validateButton()->isEnabled());
        form.validateZone();
        QCOMPARE(site.bytes("ENTREE.DBF"), before);

        // Grid row 2 (file row 3) is loaded, then the selection moves to grid row 4 (file row 5)
        // before the edit.
        Load(form, 2);
        form.grid()->selectRow(4);
        Retype(Child<QLineEdit>(form, "Edit_descriptif"), QStringLiteral("Bureau"));
        form.validateButton()->click();
        QCOMPARE(site.stored("ENTREE.DBF", 3, "DESCRIPTIF"), QStringLiteral("Bureau"));
        QCOMPARE(site.stored("ENTREE.DBF", 5, "DESCRIPTIF"), QString());
        // After validate, the current grid row is back on the loaded row, not on the one selected
        // since.
        QCOMPARE(form.grid()->currentIndex().row(), 2);
    }

    // Values the zone cannot show load as nothing and are kept, with the
    // sectors 5 to 8 of a 4-sector model; a typed number is stored as the
    // spin edit settles on it.
    void unshowableValuesKept()
    {
        // A four-sector site, as the titles below show: S5 to S8 are dropped from the grid.
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("203/xxx"));
        // Values the zone cannot show as is: a function outside the combo list, an unknown state
        // code, sector 7 above the maximum of 4, a non-numeric delay, and sectors 5 and 7 beyond
        // the model.
        const QHash<QString, QString> odd = {{"FONCTION", "99 INCONNUE"},
                                             {"ETAT", "XX"},
                                             {"SP", "7"},
                                             {"RET", "abc"},
                                             {"S5", "O"},
                                             {"S7", "O"},
                                             {"ZS", "33"}};
        // These are written before the form opens. File row 2 is grid row 1, and file row 4 is
        // grid row 3, with ZS 9.
        StoreRow("ENTREE.DBF", 2, odd);
        StoreRow("ENTREE.DBF", 4, {{"ZS", "9"}});
        TForm_Entree form(nullptr);
        ShowForm(form);
        QCOMPARE(GridTitles(form).join(','), QStringLiteral("ENT,FONCTION,DESCRIPTIF,CARIL,EXCL,PART,SP,ETAT,RET,"
                                                            "S1,S2,S3,S4,ZS"));
        QCOMPARE(Spin(form, "SpinEdit_secteur_P")->maximum(), 4);
        QVERIFY(!Spin(form, "SpinEdit_ecoute")->isEnabled());
        QVERIFY(!Child<QCheckBox>(form, "CheckBox_S5")->isEnabled());

        Load(form, 1);
        // -1 means no item is selected for the unknown function, rather than a nearest one.
        QCOMPARE(Child<QComboBox>(form, "Combo_fonction")->currentIndex(), -1);
        QCOMPARE(Child<ui::ChoiceGroup>(form, "Radio_etat")->index(), -1);
        QCOMPARE(Spin(form, "SpinEdit_secteur_P")->text(), QStringLiteral("7")); // whole, out of the range
        // CheckBox_S5 is disabled on this model, yet it still shows the stored "O".
        QVERIFY(Child<QCheckBox>(form, "CheckBox_S5")->isChecked());
        Retype(Child<QLineEdit>(form, "Edit_descriptif"), QStringLiteral("Cave"));
        form.validateButton()->click();
        // Validate writes the whole row, yet every odd value comes back unchanged next to the new
        // description.
        for (auto it = odd.cbegin(); it != odd.cend(); ++it)
            QCOMPARE(site.stored("ENTREE.DBF", 2, it.key()), it.value());
        QCOMPARE(site.stored("ENTREE.DBF", 2, "DESCRIPTIF"), QStringLiteral("Cave"));

        Load(form, 3);
        // 9999 is typed, and validate is pressed while the focus is still in the spin edit. 3600
        // is the value the spin edit settles on, and that is what gets stored.
        Retype(Spin(form, "SpinEdit_retard"), QStringLiteral("9999"));
        form.validateButton()->click(); // the focus is still in the delay
        QCOMPARE(site.stored("ENTREE.DBF", 4, "RET"), QStringLiteral("3600"));
        // ZS 9 survives even though SpinEdit_ecoute is disabled on this model.
        QCOMPARE(site.stored("ENTREE.DBF", 4, "ZS"), QStringLiteral("9"));
        QCOMPARE(site.stored("ENTREE.DBF", 4, "S5"), QStringLiteral("N"));
    }

    // Labels go to the COD_ENT.DBF row of the same input, whatever its
    // position there; inputs of absent modules keep theirs.
    void labelsMatchedByInput()
    {
        DetectionSite site(QStringLiteral("7420"));
        // Reverses the record order of COD_ENT.DBF. Prepending each record makes records.at(r) the
        // old record n - 1 - r, which is then written back at row r.
        const QString path = dbase::DbfFile::findFile(SiteDir, QStringLiteral("COD_ENT.DBF"));
        dbase::DbfFile codes = dbase::DbfFile::load(path);
        QList<dbase::DbfRecord> records;
        for (int row = 0; row < codes.recordCount(); ++row)
            records.prepend(codes.record(row));
        for (int row = 0; row < codes.recordCount(); ++row)
            codes.setRecord(row, records.at(row));
        codes.save(path);
        const int lastRow = codes.recordCount(); // "001" now
        // Input 011 sat at file row 9. After reversal with n records it sits at n - 9 + 1 =
        // lastRow - Input011. It is an input of an absent module on this 8-input site, and its
        // label is set to "Absent".
        StoreRow("COD_ENT.DBF", lastRow - Input011, {{"FONCTION", "Absent"}});
        // Input 001 goes to sector 2 with function 05 PANIQUE, and input 008 gets 10 CLE ARRET.
        StoreRow("ENTREE.DBF", 1, {{"SP", "2"}, {"FONCTION", "05 PANIQUE"}});
        StoreRow("ENTREE.DBF", 8, {{"FONCTION", "10 CLE ARRET"}});

        TForm_Entree form(nullptr);
        ShowForm(form);
        // Showing and closing alone rewrites the labels, each matched by ENT: 001 at lastRow, 008
        // at lastRow - 7, unedited 002 at lastRow - 1, and 011 kept as "Absent".
        form.closeButton()->click();
        QCOMPARE(site.stored("COD_ENT.DBF", lastRow, "ENT"), QStringLiteral("001"));
        QCOMPARE(site.stored("COD_ENT.DBF", lastRow, "FONCTION"), QStringLiteral("S2 PANIQUE"));
        QCOMPARE(site.stored("COD_ENT.DBF", lastRow - 7, "FONCTION"), QStringLiteral("S1 CLE ARRET"));
        QCOMPARE(site.stored("COD_ENT.DBF", lastRow - 1, "FONCTION"), QStringLiteral("S1 IMMEDIATE"));
        QCOMPARE(site.stored("COD_ENT.DBF", lastRow - Input011, "FONCTION"), QStringLiteral("Absent"));
    }

    // Return is refused in each of the three spin edits with one beep, and it does not act on the
    // form, which stays open.
    void enterRefusedInTheSpinEdits()
    {
        DetectionSite site(QStringLiteral("7441"));
        TForm_Entree form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        for (const char *name : {"SpinEdit_secteur_P", "SpinEdit_retard", "SpinEdit_ecoute"})
            QTest::keyClick(Spin(form, name), Qt::Key_Return);
        QCOMPARE(recorder.beeps, 3);
        QVERIFY(form.isVisible());
    }
};

VARNELIS_UI_TEST_MAIN(TestFormEntree)
#include "test_form_entree.moc"
