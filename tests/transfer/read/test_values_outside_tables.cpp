// Replies carrying a byte outside a field's table: the read keeps the byte
// as the central holds it, the editor shows the stored text without
// changing it, and the send gives the central the byte it sent.

#include "reply_round_trip.h"

#include "support/detection_site.h"
#include "support/gui_test_main.h"

#include "config/detection/form_entree.h"
#include "config/detection/form_famille.h"
#include "config/detection/form_secteur.h"
#include "config/detection/form_sortie.h"
#include "config/transmission/form_automate.h"
#include "platform/ui/db_grid.h"

#include <QComboBox>
#include <QPushButton>

using namespace reply_round_trip;

namespace {

// What a list shows: its entry, or with none the stored text it was given;
// then its hint.
QStringList Shown(const QComboBox *list)
{
    return {list->currentIndex() >= 0 ? list->currentText() : list->placeholderText(), list->toolTip()};
}

// The first row of a grid editor, loaded into its zone.
template <typename Form>
QStringList ShownInZone(const char *list)
{
    Form form(nullptr);
    ShowForm(form);
    form.grid()->selectRow(0);
    form.modifyButton()->click();
    return Shown(Child<QComboBox>(form, QLatin1String(list)));
}

template <typename Form>
QStringList ShownInForm(const char *list)
{
    Form form(nullptr);
    ShowForm(form);
    return Shown(Child<QComboBox>(form, QLatin1String(list)));
}

// The editor of the block's first row, and what its list of the column
// shows, with its hint.
QStringList ShownInEditor(const QString &block)
{
    if (block == u"Secteurs")
        return ShownInForm<TForm_secteur>("DBComboBox_C4");
    if (block == u"Familles")
        return ShownInForm<TForm_famille>("DBComboBox_Droits");
    if (block == u"Entrées")
        return ShownInZone<TForm_Entree>("Combo_fonction");
    if (block == u"Sorties")
        return ShownInZone<TForm_sortie>("ComboBox_fonction");
    if (block == u"Automate")
        return ShownInZone<TForm_automate>("ComboBox_ev_origine");
    throw std::logic_error("no editor for " + block.toStdString());
}

} // namespace

class TestValuesOutsideTables : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
};

void TestValuesOutsideTables::replies_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("item"); // after the read command
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("sentBack"); // the item's value bytes sent back

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("sector condition 0x14") << "Secteurs" << "SECTEUR 1" << hex("10") + "c" + hex("1112491410111249")
                                           << "C4" << "#14" << "#14" << hex("1112491410111249");
    QTest::newRow("family right 0x14") << "Familles" << "Famille 1" << hex("10") + "t" + hex("14") << "DROIT"
                                       << "#14" << "#14" << hex("14");
    QTest::newRow("input function 0x24") << "Entrées" << "001" << hex("10") + "f" + hex("24") << "FONCTION" << "#24"
                                         << "#24" << hex("24");
    QTest::newRow("output function 0x3C") << "Sorties" << "001" << hex("10") + "f" + hex("3c") << "FONCTION" << "#3C"
                                          << "#3C" << hex("3c");
    QTest::newRow("automaton event 0x18") << "Automate" << "Pas 01" << hex("10") + hex("181511101311") + "030"
                                          << "EVENEMENT" << "#18" << "#18" << hex("181511101311") + "030";
    // A blank outside the table keeps its code, which a column's blanks
    // would not.
    QTest::newRow("sector condition blank") << "Secteurs" << "SECTEUR 1" << hex("10") + "c" + hex("1112492010111249")
                                            << "C4" << "#20" << "#20" << hex("1112492010111249");
}

void TestValuesOutsideTables::replies()
{
    QFETCH(QString, block);
    QFETCH(QString, record);
    QFETCH(QByteArray, item);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, sentBack);
    const int modelCode = 6;
    const int index = BlockIndex(block);
    const RoundTrip trip = RoundTripOf(index, modelCode, RequestOf(index, modelCode, record), {item});
    QCOMPARE(trip.readRefusal, QString());
    QCOMPARE(trip.stored.value(column), stored);
    QCOMPARE(trip.sendRefusal, QString());
    QCOMPARE(trip.sent.value(LetterOf(RecordBlocks().at(index), item)).toHex(' '), sentBack.toHex(' '));

    DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"));
    StoreRow(PreparedOf(index, modelCode).file, 1, {{column, stored}});
    // Greyed, and said to be the central's.
    QCOMPARE(ShownInEditor(block),
             (QStringList{shown, QStringLiteral("valeur lue sur la centrale, hors des listes du programme")}));
    // Shown, not changed: the row holds it still.
    QCOMPARE(site.stored(PreparedOf(index, modelCode).file, 1, column), stored);
}

VARNELIS_UI_TEST_MAIN(TestValuesOutsideTables)
#include "test_values_outside_tables.moc"
