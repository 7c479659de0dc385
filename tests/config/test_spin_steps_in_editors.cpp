// The spin arrows and the arrow keys of the editors' number fields, from
// values a central may leave outside their ranges, each editor opened as
// its menu command opens it: a step never moves a value against its
// direction. From below the range up goes to the minimum and down leaves
// the value as stored; from above, down goes to the maximum and up leaves it.

#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"

#include "config/detection/form_imprime.h"
#include "config/detection/form_lectprox.h"
#include "config/detection/form_mesauto.h"
#include "config/detection/form_parametre.h"
#include "config/detection/form_secteur.h"
#include "platform/ui/editor_form.h"
#include "platform/ui/modal_form.h"
#include "platform/ui/spin_button.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

using Opener = std::function<void()>;
Q_DECLARE_METATYPE(Opener)

namespace {

// A number field of an editor, in the first record the editor shows.
struct NumberField {
    const char *name;
    Opener open; // as the menu command opens the editor
    const char *file;
    const char *column;
    const char *edit;
    const char *spin;
    bool keys; // the edit takes the keyboard
};

// A stored value, and the value after one step up and after one step down.
struct Steps {
    const char *stored;
    const char *up;
    const char *down;
};

// The first reader of the site holds row 1 of PROX.DBF.
const QHash<QString, QString> OneReader{{"LP_ADR00", "O"}};

} // namespace

class TestSpinStepsInEditors : public QObject {
    Q_OBJECT
private slots:
    // One site for every case: each stores its value before it opens the editor.
    void initTestCase()
    {
        m_site = std::make_unique<DetectionSite>(QStringLiteral("7441"), QStringLiteral("307/xxx"), OneReader);
    }
    void cleanupTestCase() { m_site.reset(); }
    void stepsFromKeptValues_data();
    void stepsFromKeptValues();

private:
    std::unique_ptr<DetectionSite> m_site;
};

void TestSpinStepsInEditors::stepsFromKeptValues_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("stepped");

    const Opener sectors = [] { ui::RunModalForm(Form_secteur); };
    const Opener arming = [] { ui::RunModalForm(Form_mesauto); };
    const Opener readers = [] { ui::RunModalForm(Form_LectProx); };
    const Opener parameters = [] { ui::RunModalForm(Form_parametre); };
    const Opener printer = [] { ui::RunModalForm(Form_imprime); };
    // Below, at the minimum, inside, at the maximum and above each range.
    const QList<std::pair<NumberField, QList<Steps>>> fields{
        {{"sector entry delay", sectors, "SECTEUR.DBF", "TEMPO_ENT", "DBEdit_Tempo_Ent", "SpinButton_Tempo_Entree", true},
         {{"-10", "1", "-10"}, {"1", "2", "1"}, {"120", "121", "119"}, {"240", "240", "239"}, {"300", "300", "240"}}},
        {{"arming deferral", arming, "MESAUTO.DBF", "DIFFERE", "DBEdit_differe", "SpinButton_differe", true},
         {{"-4", "1", "-4"}, {"1", "2", "1"}, {"45", "46", "44"}, {"90", "90", "89"}, {"111", "111", "90"}}},
        {{"badge length", readers, "PROX.DBF", "LG", "DBEdit_Lg_Badge", "CSpinButton_Lg", true},
         {{"3", "4", "3"}, {"4", "5", "4"}, {"10", "11", "9"}, {"16", "16", "15"}, {"17", "17", "16"}}},
        {{"door passage", readers, "PROX.DBF", "CP_RET", "DBEdit_Retard_Porte", "CSpinButton_Retard_Porte", true},
         {{"-4", "1", "-4"}, {"1", "2", "1"}, {"100", "101", "99"}, {"240", "240", "239"}, {"241", "241", "240"}}},
        {{"mains fault delay", parameters, "PARAMETR.DBF", "TP_EDF", "DBEdit_def_secteur", "CSpinButton1", true},
         {{"-1", "1", "-1"}, {"1", "2", "1"}, {"600", "601", "599"}, {"3600", "3600", "3599"}, {"3601", "3601", "3600"}}},
        // Only the arrows move the line spacing.
        {{"line spacing", printer, "IMPRIME.DBF", "INTERLIG", "DBEdit_Interligne", "CSpinButton_Interligne", false},
         {{"0", "1", "0"}, {"1", "2", "1"}, {"5", "6", "4"}, {"9", "9", "8"}}},
    };
    for (const auto &[field, steps] : fields) {
        for (const bool byKey : {false, true}) {
            if (byKey && !field.keys)
                continue;
            for (const Steps &step : steps) {
                for (const int direction : {+1, -1}) {
                    QTest::addRow("%s %s, %s %s", field.name, step.stored, direction > 0 ? "up" : "down",
                                  byKey ? "key" : "arrow")
                        << field.open << field.file << field.column << field.edit << field.spin << byKey
                        << direction << step.stored << (direction > 0 ? step.up : step.down);
                }
            }
        }
    }
}

void TestSpinStepsInEditors::stepsFromKeptValues()
{
    QFETCH(Opener, open);
    QFETCH(QString, file);
    QFETCH(QString, column);
    QFETCH(QString, edit);
    QFETCH(QString, spin);
    QFETCH(bool, byKey);
    QFETCH(int, direction);
    QFETCH(QString, stored);
    QFETCH(QString, stepped);
    StoreRow(file, 1, {{column, stored}});
    QWidget mainWindow;
    ShowForm(mainWindow);
    ui::SetFormOwner(&mainWindow);
    MessageRecorder recorder;
    QString shown;
    QString steppedTo;
    WhenModalShown([&](QWidget *modal) {
        auto *form = qobject_cast<ui::EditorForm *>(modal);
        QVERIFY(form);
        QCOMPARE(form->parentWidget(), &mainWindow);
        auto *number = Child<QLineEdit>(*form, edit);
        shown = number->text();
        if (byKey) {
            number->setFocus();
            QTest::keyClick(number, direction > 0 ? Qt::Key_Up : Qt::Key_Down);
        } else {
            auto *arrows = Child<ui::SpinButton>(*form, spin);
            QTest::mouseClick(direction > 0 ? arrows->upButton() : arrows->downButton(), Qt::LeftButton);
        }
        steppedTo = number->text();
        form->closeButton()->click();
        QVERIFY2(!form->isVisible(), "the editor stayed open");
    });
    open();
    ui::SetFormOwner(nullptr);
    QCOMPARE(shown, stored);
    QCOMPARE(steppedTo, stepped);
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(m_site->stored(file, 1, column), stepped);
}

VARNELIS_UI_TEST_MAIN(TestSpinStepsInEditors)
#include "test_spin_steps_in_editors.moc"
