/*
 * Tests DbTimeEdit over a time stored either with a separator (HEURE, five characters such as
 * "07h30") or without one (TC_DEBUT, four characters such as "0730"), chosen by the Stored value.
 * TimeTable writes a one-row DBF in a temporary folder and points a Table at it; the tests then
 * open the table, type, show or clear a time, post, and read the column's raw bytes back with
 * raw(). Blanks matter: a digit not typed stays a blank in the file, and the display shows a blank
 * digit as a dot.
 */
#include "support/gui_test_main.h"

#include "platform/dbase/dbffile.h"
#include "platform/dbase/table.h"
#include "platform/ui/db_time_edit.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using dbase::Dataset;
using ui::DbTimeEdit;

// Lets DbTimeEdit::Stored serve as a QTest data column type.
Q_DECLARE_METATYPE(DbTimeEdit::Stored)

namespace {

// One row holding a time in both forms: HEURE as "07h30", TC_DEBUT as "0730".
struct TimeTable {
    QTemporaryDir folder;
    dbase::Table table;

    explicit TimeTable(const QString &withSeparator = {}, const QString &withoutSeparator = {})
    {
        // Two character columns, 5 and 4 wide, sized to the two time forms.
        dbase::DbfFile file({dbase::FieldDef::character("HEURE", 5), dbase::FieldDef::character("TC_DEBUT", 4)});
        const int row = file.appendRecord(file.blankRecord());
        file.setText(row, 0, withSeparator);
        file.setText(row, 1, withoutSeparator);
        // The file is saved before the table is pointed at it; each test opens the table itself.
        file.save(path());
        table.setDatabaseName(folder.path());
        table.setTableName(QStringLiteral("TIMES.DBF"));
    }

    QString path() const { return QDir(folder.path()).filePath(QStringLiteral("TIMES.DBF")); }

    // The column's bytes as the file holds them, trailing blanks included.
    QByteArray raw(int column) const
    {
        const dbase::DbfFile file = dbase::DbfFile::load(path());
        // Byte 0 of a dBASE record is the deletion flag, so HEURE spans bytes 1 to 5 and TC_DEBUT
        // bytes 6 to 9.
        return file.record(0).raw.mid(column == 0 ? 1 : 6, column == 0 ? 5 : 4);
    }
};

QString ColumnOf(DbTimeEdit::Stored stored)
{
    return stored == DbTimeEdit::Stored::WithSeparator ? QStringLiteral("HEURE") : QStringLiteral("TC_DEBUT");
}

} // namespace

class TestDbTimeEdit : public QObject {
    Q_OBJECT
private slots:
    // What the user types reaches the column position by position: a digit
    // not typed stays a blank where it stands.
    void typedTimeKeepsItsBlanks_data()
    {
        QTest::addColumn<DbTimeEdit::Stored>("stored");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QByteArray>("bytes");
        const auto five = DbTimeEdit::Stored::WithSeparator;
        const auto four = DbTimeEdit::Stored::WithoutSeparator;
        QTest::newRow("whole time") << five << "0730"
                                    << "07h30" << QByteArray("07h30");
        // Worked through: "1", "2" fill the hours, the separator is stepped over, "3" fills the
        // minute tens, and the minute units stay blank: "12h3 ".
        QTest::newRow("minute units missing") << five << "123"
                                              << "12h3 " << QByteArray("12h3 ");
        QTest::newRow("hours only") << five << "19"
                                    << "19h  " << QByteArray("19h  ");
        QTest::newRow("everything erased") << five << ""
                                           << "  h  " << QByteArray("  h  ");
        QTest::newRow("four: whole time") << four << "0930"
                                          << "0930" << QByteArray("0930");
        // Without the separator, three keys fill three of four positions: "093 ".
        QTest::newRow("four: minute units missing") << four << "093"
                                                    << "093 " << QByteArray("093 ");
        QTest::newRow("four: everything erased") << four << ""
                                                 << "    " << QByteArray("    ");
    }

    void typedTimeKeepsItsBlanks()
    {
        QFETCH(DbTimeEdit::Stored, stored);
        QFETCH(QString, keys);
        QFETCH(QString, timeText);
        QFETCH(QByteArray, bytes);
        TimeTable fixture(QStringLiteral("23h59"), QStringLiteral("2359"));
        DbTimeEdit edit(&fixture.table, ColumnOf(stored), stored);
        fixture.table.open();
        // The display shows the separator in both forms; timeText gives the time in the column's
        // own form.
        QCOMPARE(edit.displayText(), QStringLiteral("23h59"));
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        // Selecting all and erasing leaves blank digits; Home puts the cursor on the first hour
        // digit so the keys fill from there.
        edit.home(false);
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.timeText(), timeText);
        QVERIFY(edit.isModified());
        fixture.table.post();
        // The post writes the text position by position, trailing blanks included.
        QCOMPARE(fixture.raw(stored == DbTimeEdit::Stored::WithSeparator ? 0 : 1), bytes);
    }

    // Showing a stored time writes nothing, whatever form it has; a stored
    // half time shows where its digits stand.
    void showingWritesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A field with no text shows the same as blank digits: dots round the separator.
        QTest::newRow("erased") << ""
                                << "..h..";
        QTest::newRow("blank digits") << "  h  "
                                      << "..h..";
        // The column pads "1 h3" to "1 h3 ", and each blank shows as a dot: "1.h3.".
        QTest::newRow("half time") << "1 h3"
                                   << "1.h3.";
        QTest::newRow("time") << "07h05"
                              << "07h05";
    }

    void showingWritesNothing()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TimeTable fixture(stored);
        DbTimeEdit edit(&fixture.table, QStringLiteral("HEURE"), DbTimeEdit::Stored::WithSeparator);
        fixture.table.open();
        QCOMPARE(edit.displayText(), shown);
        QCOMPARE(fixture.table.state(), Dataset::State::Browse);
        QVERIFY(!edit.isModified());
    }

    // Emptying by the program reaches the row: the field then holds no time.
    void clearTimeEmptiesTheRow()
    {
        // A stored hour past 23 still loads; clearTime replaces it whatever it holds.
        TimeTable fixture(QStringLiteral("25h00"));
        DbTimeEdit edit(&fixture.table, QStringLiteral("HEURE"), DbTimeEdit::Stored::WithSeparator);
        fixture.table.open();
        edit.clearTime();
        QCOMPARE(edit.displayText(), QStringLiteral("..h.."));
        // Clearing by the program enters edit state on its own, so the post below has something to
        // write.
        QCOMPARE(fixture.table.state(), Dataset::State::Edit);
        fixture.table.post();
        // The separator is kept and only the digits are blanked, the same bytes as erasing by
        // hand.
        QCOMPARE(fixture.raw(0), QByteArray("  h  "));
    }
};

VARNELIS_UI_TEST_MAIN(TestDbTimeEdit)
#include "test_db_time_edit.moc"
