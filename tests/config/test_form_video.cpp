/*
 * Tests the video-zone form TForm_Video over ENTREE.DBF: each slot builds a DetectionSite, stores
 * ZV values into chosen rows, opens the form and checks what reaches the table and which messages
 * the MessageRecorder catches. Grid row r is stored row r + 1, and the zone is the grid's column
 * 5, the only editable one. Values from "0" to "32" are stored as given, while "33", "99" and an
 * emptied cell are stored as "0" with one "Erreur n° zone". A cell that is opened or shown but not
 * changed keeps its stored value, however odd.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_video.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// The refusal message; each slot expects it once or not at all.
const QString ZoneError = QStringLiteral("Erreur n° zone");
// 0-based index of "Zone vidéo", the sixth title.
constexpr int ZoneColumn = 5;

} // namespace

class TestFormVideo : public QObject {
    Q_OBJECT
private slots:
    // Opening, painting and scrolling change no stored zone and report
    // none, whatever the table holds: a zone read from a central outside the
    // list stays until the user enters one.
    void storedZonesKeptWhenOpened()
    {
        // With ES_ADR01 stored as "O" the grid has 16 rows; the hash stores empty, out-of-range,
        // negative and non-digit values in rows 2 to 11, none of which may be rewritten.
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"), {{"ES_ADR01", "O"}});
        const QHash<int, QString> zones{{2, ""}, {3, "05"}, {4, "-9"}, {5, "45"}, {6, "-1"}, {10, "a"}, {11, "33"}};
        for (auto zone = zones.cbegin(); zone != zones.cend(); ++zone)
            StoreRow("ENTREE.DBF", zone.key(), {{"ZV", zone.value()}});
        MessageRecorder recorder;
        TForm_Video form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Zones vidéo."));
        QCOMPARE(form.grid()->gridModel()->rowCount(), 16);
        // Scrolling to the end and repainting make every row's cells be shown; this alone must
        // store or report nothing.
        form.grid()->scrollToBottom();
        form.grid()->viewport()->repaint();
        form.closeButton()->click();
        QCOMPARE(recorder.texts(), QStringList());
        for (auto zone = zones.cbegin(); zone != zones.cend(); ++zone)
            QCOMPARE(site.stored("ENTREE.DBF", zone.key(), "ZV"), zone.value());
    }

    // A cell opened for editing and left without a key typed or a zone
    // picked keeps its stored value; a zone picked from the list is stored.
    void onlyWhatTheUserEntersIsStored_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("picked"); // -1: nothing picked
        QTest::addColumn<QString>("stored");
        QTest::newRow("-9 left") << "-9" << -1 << "-9";
        QTest::newRow("33 left") << "33" << -1 << "33";
        QTest::newRow("empty left") << "" << -1 << "";
        QTest::newRow("-9, 12 picked") << "-9" << 12 << "12";
        QTest::newRow("33, 0 picked") << "33" << 0 << "0";
    }

    void onlyWhatTheUserEntersIsStored()
    {
        QFETCH(QString, before);
        QFETCH(int, picked);
        QFETCH(QString, stored);
        DetectionSite site(QStringLiteral("7420"));
        StoreRow("ENTREE.DBF", 4, {{"ZV", before}});
        MessageRecorder recorder;
        TForm_Video form(nullptr);
        ShowForm(form);
        ui::DbGrid *grid = form.grid();
        // Grid row 3 is stored row 4.
        grid->setCurrentIndex(grid->gridModel()->index(3, ZoneColumn));
        QTest::keyClick(grid, Qt::Key_F2);
        QComboBox *list = nullptr;
        // F2 opens the cell's editor; QTRY_VERIFY waits until the combo appears as a child of the
        // grid.
        QTRY_VERIFY((list = grid->findChild<QComboBox *>()));
        QCOMPARE(list->currentText(), before);
        if (picked >= 0) {
            list->setCurrentIndex(picked);
            // setCurrentIndex alone does not emit activated, which QComboBox sends only on a
            // user's choice, so it is emitted here as a pick would.
            emit list->activated(picked);
        }
        // Down leaves the editor and moves to grid row 4, after which the stored value is checked.
        QTest::keyClick(list, Qt::Key_Down);
        QTRY_COMPARE(grid->currentIndex().row(), 4);
        QCOMPARE(site.stored("ENTREE.DBF", 4, "ZV"), stored);
        QCOMPARE(recorder.texts(), QStringList());
    }

    // A committed cell is stored at once; a zone out of range is stored as
    // "0", with one message.
    void committedZones_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("in range") << "32"
                                  << "32" << false;
        QTest::newRow("leading zero") << "05"
                                      << "05" << false;
        QTest::newRow("no zone") << "0"
                                 << "0" << false;
        QTest::newRow("33") << "33"
                            << "0" << true;
        QTest::newRow("99") << "99"
                            << "0" << true;
        QTest::newRow("emptied") << ""
                                 << "0" << true;
    }

    void committedZones()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        DetectionSite site(QStringLiteral("7420"));
        StoreRow("ENTREE.DBF", 4, {{"ZV", "7"}});
        TForm_Video form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        ui::DatasetGridModel *model = form.grid()->gridModel();
        // setData on the model is the commit path without an editor; it returns true even for a
        // refused zone, and the shown value is then the stored "0".
        QVERIFY(model->setData(model->index(3, ZoneColumn), typed));
        QCOMPARE(site.stored("ENTREE.DBF", 4, "ZV"), stored);
        QCOMPARE(model->data(model->index(3, ZoneColumn)).toString(), stored);
        QCOMPARE(recorder.texts(), refused ? QStringList{ZoneError} : QStringList());
    }

    // What is typed in the cell is stored however the cell is left: the
    // arrow keys move to another row as elsewhere in the grid, and never step
    // through the zone list.
    void leavingTheCellStoresWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        // A key code, or 0 for a mouse click on grid row 6.
        QTest::addColumn<int>("leaveBy");
        QTest::addColumn<QString>("stored");
        QTest::newRow("7, Down") << "7" << int(Qt::Key_Down) << "7";
        QTest::newRow("7, Up") << "7" << int(Qt::Key_Up) << "7";
        QTest::newRow("7, Tab") << "7" << int(Qt::Key_Tab) << "7";
        QTest::newRow("7, Return") << "7" << int(Qt::Key_Return) << "7";
        QTest::newRow("7, click on another row") << "7" << 0 << "7";
        // "a05" is stored as "05": the letter is not kept.
        QTest::newRow("a05, Down") << "a05" << int(Qt::Key_Down) << "05";
        QTest::newRow("12, Down") << "12" << int(Qt::Key_Down) << "12";
        QTest::newRow("33, Down") << "33" << int(Qt::Key_Down) << "0";
    }

    void leavingTheCellStoresWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, leaveBy);
        QFETCH(QString, stored);
        DetectionSite site(QStringLiteral("7420"));
        StoreRow("ENTREE.DBF", 4, {{"ZV", "0"}});
        MessageRecorder recorder;
        TForm_Video form(nullptr);
        ShowForm(form);
        ui::DbGrid *grid = form.grid();
        grid->setCurrentIndex(grid->gridModel()->index(3, ZoneColumn));
        // The first character typed on the grid opens the editor; the rest go to the editor, which
        // then has the focus.
        QTest::keyClicks(grid, typed.left(1));
        QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
        if (leaveBy == 0)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->gridModel()->index(6, 1)).center());
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(leaveBy));
        QTRY_COMPARE(site.stored("ENTREE.DBF", 4, "ZV"), stored);
        // No message when the stored text ends what was typed: "a05".right(2) is "05", so none;
        // "33" is stored as "0" and "33".right(1) is "3", so one message.
        QCOMPARE(recorder.texts(), stored == typed.right(stored.size()) ? QStringList() : QStringList{ZoneError});
    }

    // Only the zone can change: typed in its cell through the grid.
    void onlyTheZoneIsEditable()
    {
        DetectionSite site(QStringLiteral("7420"));
        TForm_Video form(nullptr);
        ShowForm(form);
        ui::DatasetGridModel *model = form.grid()->gridModel();
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column) {
            titles << model->headerData(column, Qt::Horizontal).toString();
            const bool editable = model->flags(model->index(0, column)) & Qt::ItemIsEditable;
            // Only column 5 has ItemIsEditable, checked on row 0.
            QCOMPARE(editable, column == ZoneColumn);
        }
        QCOMPARE(titles, QStringList({"ENT", "Fonction", "Descriptif", "Sect", "Z.S", "Zone vidéo"}));

        form.grid()->setCurrentIndex(model->index(2, ZoneColumn));
        QTest::keyClick(form.grid(), Qt::Key_1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
        // The X typed after "1" and "2" is not kept, so stored row 3 gets "12".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(site.stored("ENTREE.DBF", 3, "ZV"), QStringLiteral("12"));
        // With no module stored the grid has 8 rows, still 8 after the edit.
        QCOMPARE(model->rowCount(), 8);
    }
};

VARNELIS_UI_TEST_MAIN(TestFormVideo)
#include "test_form_video.moc"
