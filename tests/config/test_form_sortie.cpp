/*
 * Tests for TForm_sortie, the output definition form. They check that its grid lists the outputs
 * that the site's values call for. They check how a stored SORTIE.DBF row loads into the edit zone
 * and what validating writes back. They check that the time edit follows the chosen mode. Each
 * test builds a DetectionSite first, stores any rows, and only then creates and shows the form,
 * because the form reads the site when shown. The tests drive the form through grid(),
 * modifyButton() and validateButton(), and read results back with site.stored.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"

#include "config/detection/form_sortie.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/spin_edit.h"
#include "site/table_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// Reads column 0 of every grid row in row order, so a comparison checks both which outputs are
// shown and their order.
QStringList ShownOutputs(TForm_sortie &form)
{
    QStringList keys;
    const ui::DatasetGridModel *model = form.grid()->gridModel();
    for (int row = 0; row < model->rowCount(); ++row)
        keys << model->data(model->index(row, 0)).toString();
    return keys;
}

// Returns count consecutive keys of OutputKeys() starting at first; Outputs("001", 6) gives the
// six keys from "001" on. first must be in the list, and the run must fit inside it.
QStringList Outputs(const QString &first, int count)
{
    QStringList keys;
    const int start = OutputKeys().indexOf(first);
    for (int i = 0; i < count; ++i)
        keys << OutputKeys().at(start + i);
    return keys;
}

} // namespace

class TestFormSortie : public QObject {
    Q_OBJECT
private slots:
    void rowsOfTheEquipment_data()
    {
        // Each flag is a "KEY=VALUE" pair that becomes a site value before the form is built.
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("outputs");
        // With no flags only the six base outputs from "001" are listed.
        QTest::newRow("no module") << QStringList() << Outputs("001", 6);
        // The expected list is the six base outputs, then eight from "011" and four from "021", in
        // that order.
        QTest::newRow("module with relay card") << QStringList{"ES_ADR01=O", "RL_ADR01=8", "ES_ADR02=O"}
                                                << Outputs("001", 6) + Outputs("011", 8) + Outputs("021", 4);
        // A relay card flag on its own still adds four outputs, taken from "035".
        QTest::newRow("relay card without its module")
            << QStringList{"RL_ADR03=8"} << Outputs("001", 6) + Outputs("035", 4);
    }

    void rowsOfTheEquipment()
    {
        QFETCH(QStringList, flags);
        QFETCH(QStringList, outputs);
        QHash<QString, QString> values;
        // section(1) keeps everything after the first '=', so a value that itself holds '=' stays
        // whole.
        for (const QString &flag : flags)
            values.insert(flag.section('=', 0, 0), flag.section('=', 1));
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"), values);
        TForm_sortie form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Définition des sorties"));
        // QStringList comparison is ordered, so a right set in the wrong order fails.
        QCOMPARE(ShownOutputs(form), outputs);
    }

    // How a stored row shows in the zone, and what "&Valider" stores back:
    // what the zone cannot show is kept, the other values as shown.
    void loadMappings_data()
    {
        QTest::addColumn<QStringList>("stored"); // FONCTION, MODE, TEMP, ETAT, C3
        QTest::addColumn<int>("function");       // list index
        QTest::addColumn<int>("mode");           // -1: none
        QTest::addColumn<bool>("timeShown");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("polarity");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("storedBack");
        // Every stored value is one the zone can show; the condition "I" shows as "Indifférent"
        // and all five values go back unchanged.
        QTest::newRow("template") << QStringList{"01 ARRET", "Asservie", "1", "POS", "I"} << 0 << 0 << false << "1"
                                  << "POS"
                                  << "Indifférent" << QStringList{"01 ARRET", "Asservie", "1", "POS", "I"};
        // A time out of its range (read from a central) shows whole and
        // goes back as it was stored.
        QTest::newRow("timed, long") << QStringList{"07 ALARME", "Temporisée", "500", "NEG", "M"} << 6 << 2 << true
                                     << "500"
                                     << "NEG"
                                     << "Marche" << QStringList{"07 ALARME", "Temporisée", "500", "NEG", "M"};
        // Empty ETAT and C3 show as "NEG" and "Arrêt", and validating stores those shown values
        // ("NEG", "A") rather than the blanks.
        QTest::newRow("latched, empty values")
            << QStringList{"43 INUTILISEE", "Mémorisée", "0", "", ""} << 42 << 1 << false << "0"
            << "NEG"
            << "Arrêt" << QStringList{"43 INUTILISEE", "Mémorisée", "0", "NEG", "A"};
        // Function and mode not in their lists show no choice (-1) and are kept as stored, as is
        // the time "abc". The unknown ETAT and C3 fall back to "NEG" and "A".
        QTest::newRow("unknown values") << QStringList{"99 AUTRE", "Clignote", "abc", "X", "Z"} << -1 << -1 << false
                                        << "abc"
                                        << "NEG"
                                        << "Arrêt" << QStringList{"99 AUTRE", "Clignote", "abc", "NEG", "A"};
    }

    void loadMappings()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, function);
        QFETCH(int, mode);
        QFETCH(bool, timeShown);
        QFETCH(QString, time);
        QFETCH(QString, polarity);
        QFETCH(QString, condition);
        QFETCH(QStringList, storedBack);
        // The order matches the "stored" and "storedBack" columns of the data rows.
        const QStringList columns = {"FONCTION", "MODE", "TEMP", "ETAT", "C3"};
        DetectionSite site(QStringLiteral("7420"));
        // S6 and C7 sit in the same row so the test can check that validating leaves fields the
        // zone only shows disabled.
        QHash<QString, QString> values{{"S6", "N"}, {"C7", "M"}};
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns.at(i), stored.at(i));
        // Record 3 is grid row 2, because selectRow counts from 0.
        StoreRow("SORTIE.DBF", 3, values);
        TForm_sortie form(nullptr);
        ShowForm(form);
        QCOMPARE(form.grid()->gridModel()->columnCount(), 13); // no S5-S8, C5-C8
        form.grid()->selectRow(2);
        // Modify copies the selected row into the edit zone, so the zone's controls are read only
        // after this click.
        form.modifyButton()->click();
        QCOMPARE(Child<QComboBox>(form, "ComboBox_fonction")->currentIndex(), function);
        QCOMPARE(Child<ui::ChoiceGroup>(form, "RadioGroup_mode")->index(), mode);
        auto *timeEdit = Child<ui::SpinEdit>(form, "SpinEdit_temp");
        QCOMPARE(timeEdit->isVisibleTo(&form), timeShown);
        QCOMPARE(timeEdit->text(), time);
        QCOMPARE(Child<ui::ChoiceGroup>(form, "RadioGroup_etat")->code(), polarity);
        QCOMPARE(Child<QComboBox>(form, "ComboBox_C3")->currentText(), condition);
        QVERIFY(!Child<QCheckBox>(form, "CheckBox_S6")->isEnabled());
        QVERIFY(!Child<QComboBox>(form, "ComboBox_C7")->isEnabled());

        // Validating writes the zone back into record 3; each stored column is then compared with
        // its expected value.
        form.validateButton()->click();
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(site.stored("SORTIE.DBF", 3, columns.at(i)), storedBack.at(i));
        QCOMPARE(site.stored("SORTIE.DBF", 3, "S6"), QStringLiteral("N"));
        QCOMPARE(site.stored("SORTIE.DBF", 3, "C7"), QStringLiteral("M"));
    }

    // The time edit shows with "Temporisée" only, and its value is stored
    // in every mode.
    void timeFollowsTheMode()
    {
        DetectionSite site(QStringLiteral("7441"));
        TForm_sortie form(nullptr);
        ShowForm(form);
        auto *mode = Child<ui::ChoiceGroup>(form, "RadioGroup_mode");
        auto *timeEdit = Child<ui::SpinEdit>(form, "SpinEdit_temp");
        // Grid row 1 is record 2, the record read back at the end.
        form.grid()->selectRow(1);
        form.modifyButton()->click();
        mode->setCode(QStringLiteral("Temporisée"));
        QVERIFY(timeEdit->isVisibleTo(&form));
        // The time is typed while the edit is shown, and it is kept after a mode change hides the
        // edit.
        timeEdit->setText(QStringLiteral("30"));
        mode->setCode(QStringLiteral("Mémorisée"));
        QVERIFY(!timeEdit->isVisibleTo(&form));
        form.validateButton()->click();
        // MODE takes the last chosen mode, while TEMP still stores the "30" typed before it.
        QCOMPARE(site.stored("SORTIE.DBF", 2, "MODE"), QStringLiteral("Mémorisée"));
        QCOMPARE(site.stored("SORTIE.DBF", 2, "TEMP"), QStringLiteral("30"));
    }
};

VARNELIS_UI_TEST_MAIN(TestFormSortie)
#include "test_form_sortie.moc"
