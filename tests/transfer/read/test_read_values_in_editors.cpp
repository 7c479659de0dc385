// A site read from a central that holds numbers below, at the top of and
// above the ranges the editors take, and texts outside their lists: every
// editor shows them whole, and
// passing through every field of every record, "&Valider" and "&Fermer"
// change none of them, nor shows an error box.

#include "reply_round_trip.h"

#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_badge.h"
#include "config/detection/form_belcastrone.h"
#include "config/detection/form_clavier.h"
#include "config/detection/form_code.h"
#include "config/detection/form_entree.h"
#include "config/detection/form_famille.h"
#include "config/detection/form_horloge.h"
#include "config/detection/form_imprime.h"
#include "config/detection/form_lectprox.h"
#include "config/detection/form_mesauto.h"
#include "config/detection/form_parametre.h"
#include "config/detection/form_secteur.h"
#include "config/detection/form_sortie.h"
#include "config/detection/form_video.h"
#include "config/transmission/form_automate.h"
#include "config/transmission/form_reseau.h"
#include "config/transmission/form_sarbonel.h"
#include "config/transmission/form_trans.h"
#include "platform/dbase/dbffile.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/spin_edit.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolButton>

using namespace reply_round_trip;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

constexpr int ModelCode7441 = 6;

// A reply of a record block: its record and its items, each a letter and
// its value.
struct Reply {
    QString block;
    QString record;
    QList<QByteArray> items;
};

QByteArray Item(char letter, const QByteArray &value)
{
    return letter + value;
}

// The replies of a central holding values outside the editors' ranges.
const QList<Reply> &Replies()
{
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    static const QList<Reply> replies{
        // Entry delay -10, exit delay -1; then the top of the range.
        {"Secteurs", "SECTEUR 1", {Item('e', hex("05")), Item('s', hex("0e"))}},
        {"Secteurs", "SECTEUR 2", {Item('e', hex("ff")), Item('s', hex("10"))}},
        // Supervision zones -7 and 61, a delay of 9999.
        {"Entrées", "001", {Item('s', "1" + hex("09"))}},
        {"Entrées", "002", {Item('s', "2" + hex("4d")), Item('r', "9999")}},
        {"Sorties", "001", {Item('t', hex("0e"))}},
        // Pre-warnings -11 and 111, a deferral of 239.
        {"M.E.S automatique", "MES automatique S1", {Item('p', hex("05"))}},
        {"M.E.S automatique", "MES automatique S2", {Item('p', hex("7f"))}},
        {"M.E.S automatique", "MES automatique S3", {Item('d', hex("ff"))}},
        // A badge length of -11, a relay delay of 239.
        {"Lecteur Prox.", "Lecteur proximité 0", {Item('g', hex("05")), Item('r', hex("ff"))}},
        // Video zones -9, -1 and 33.
        {"Zones vidéo", "003", {Item('z', hex("07"))}},
        {"Zones vidéo", "004", {Item('z', hex("0f"))}},
        {"Zones vidéo", "005", {Item('z', hex("31"))}},
        // The master codes a central always holds.
        {"Codes", "098", {Item('c', "9898")}},
        {"Codes", "099", {Item('c', "9999")}},
        {"Codes", "100", {Item('c', "1000")}},
    };
    return replies;
}

// Writes what the read makes of each reply into the open site, as the read
// writes it.
void StoreReplies()
{
    for (const Reply &reply : Replies()) {
        const int block = BlockIndex(reply.block);
        const int request = RequestOf(block, ModelCode7441, reply.record);
        // After the read command, the record's index as the request gave it.
        const char index = PreparedOf(block, ModelCode7441).requests.at(request).payload.split('\n').at(1).at(1);
        ReplyItems items;
        for (const QByteArray &item : reply.items)
            items << index + item;
        const RoundTrip trip = RoundTripOf(block, ModelCode7441, request, items);
        QVERIFY2(trip.readRefusal.isEmpty(), qPrintable(trip.readRefusal));
        const Prepared &prepared = PreparedOf(block, ModelCode7441);
        const int row = prepared.requests.at(request).progress - 1;
        const ReadTable &table = prepared.tables.value(prepared.file);
        QHash<QString, QString> changed;
        for (auto cell = trip.stored.cbegin(); cell != trip.stored.cend(); ++cell)
            if (cell.value() != Kept(prepared.file, table.rows.at(row)).value(cell.key()))
                changed.insert(cell.key(), cell.value());
        QVERIFY2(!changed.isEmpty(), qPrintable(reply.record));
        // The template's rows, all of them, in the site's file order.
        StoreRow(prepared.file, row + 1, changed);
    }
    // The transmitter's and the GSM interface's counts, as their reads
    // store them: a cyclic test of -1 day, 17 rings.
    StoreRow(QStringLiteral("GENER.DBF"), 1,
             {{"TC_CHXJH", "J"}, {"TC_DUR_J", "-1"}, {"REP_SON", "17"}, {"RET_RTC", "9999"}});
    StoreRow(QStringLiteral("SARBONEL.DBF"), 1, {{"TC_CHXJH", "J"}, {"TC_DUR_J", "-1"}, {"RET_GSM", "-1"}});
    // Automaton steps whose numbers lie outside their lists (a code of -11, a
    // video zone of 239, a step of -02, a remote control of 13), as the
    // automaton's read stores them.
    StoreRow(QStringLiteral("AUTOMATE.DBF"), 1,
             {{"EVENEMENT", "Code utilisat."}, {"NUM_EV", "-11"}, {"CONDITION", "ON"}, {"ACTION", "Zone vidéo"},
              {"NUM_ACT", "239"}, {"MODE", "OFF"}, {"TEMPO", "010"}});
    StoreRow(QStringLiteral("AUTOMATE.DBF"), 2,
             {{"EVENEMENT", "Télécommande"}, {"NUM_EV", "13"}, {"CONDITION", "Asservi"}, {"ACTION", "Pas automate"},
              {"NUM_ACT", "-02"}, {"MODE", "ON"}, {"TEMPO", "000"}});
    // Network flags the form has no choice for, as the network read stores
    // the first letter of each; a monitoring address as long as its column.
    StoreRow(QStringLiteral("RESEAU.DBF"), 1, {{"DHCP", "X"}});
    StoreRow(QStringLiteral("DEST_IP.DBF"), 1, {{"CMDE_T_TLS", "Y"}, {"MONITORING", "centrale-nord.exemple-ddns.fr:801"}});
    StoreRow(QStringLiteral("DEST_IP.DBF"), 2, {{"CMDE_T_TLS", "X"}});
}

// Every cell of every table of the site, as stored.
QStringList SiteCells()
{
    QStringList cells;
    for (const QString &name : QDir(SiteDir).entryList({QStringLiteral("*.DBF")}, QDir::Files, QDir::Name)) {
        const dbase::DbfFile table = dbase::DbfFile::load(QDir(SiteDir).filePath(name));
        for (int row = 0; row < table.recordCount(); ++row)
            for (int field = 0; field < table.fields().size(); ++field)
                cells << QStringLiteral("%1 %2 %3=%4")
                             .arg(name)
                             .arg(row + 1)
                             .arg(table.fields().at(field).name, table.text(row, field));
    }
    return cells;
}

// Tab through every control of every page the form shows.
void TabThroughEveryPage(QWidget &form)
{
    const QList<QTabWidget *> notebooks = form.findChildren<QTabWidget *>();
    if (notebooks.isEmpty()) {
        TabWalk();
        return;
    }
    for (QTabWidget *notebook : notebooks) {
        for (int page = 0; page < notebook->count(); ++page) {
            notebook->setCurrentIndex(page);
            QWidget *first = notebook->widget(page)->nextInFocusChain();
            first->setFocus(Qt::TabFocusReason);
            TabWalk();
        }
    }
}

// Passes through every field of every record as the installer does, storing
// each row of a grid form, then closes the form.
void PassThrough(ui::EditorForm &form)
{
    ShowForm(form);
    if (auto *grid = qobject_cast<ui::GridEditForm *>(&form)) {
        for (int row = 0; row < grid->grid()->gridModel()->rowCount(); ++row) {
            grid->grid()->selectRow(row);
            grid->modifyButton()->click();
            Child<QWidget>(form, "Panel_detail")->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            TabWalk();
            QApplication::processEvents();
            if (grid->validateButton()->isVisible() && grid->validateButton()->isEnabled())
                grid->validateButton()->click();
        }
    } else if (const QList<ui::DbNavigator *> navigators = form.findChildren<ui::DbNavigator *>();
               !navigators.isEmpty()) {
        QToolButton *next = navigators.first()->button(ui::DbNavigator::Next);
        for (int record = 0; record < 16; ++record) {
            TabThroughEveryPage(form);
            QApplication::processEvents();
            if (!next->isEnabled())
                break;
            next->click();
        }
    } else {
        TabThroughEveryPage(form);
    }
    QApplication::processEvents();
    form.closeButton()->click();
    QVERIFY2(!form.isVisible(), qPrintable(form.windowTitle()));
}

template <typename Form>
std::function<void()> Editor()
{
    return [] {
        Form form(nullptr);
        PassThrough(form);
    };
}

// Whether an edit shows its whole text within its frame.
bool ShowsWhole(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const int room = contents.width() - edit->textMargins().left() - edit->textMargins().right() - 2 * 2;
    return edit->fontMetrics().horizontalAdvance(edit->displayText()) <= room;
}

} // namespace

class TestReadValuesInEditors : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passingThroughChangesNothing_data();
    void passingThroughChangesNothing();
    void mesAutoShowsValuesWhole();

private:
    std::unique_ptr<DetectionSite> m_site;
};

void TestReadValuesInEditors::init()
{
    // A 7441 with every editor: an extension module, a keypad and a reader.
    m_site = std::make_unique<DetectionSite>(
        QStringLiteral("7441"), QStringLiteral("307/xxx"),
        QHash<QString, QString>{{"LP_ADR00", "O"}, {"CL_ADR00", "O"}, {"ES_ADR01", "O"}});
    StoreReplies();
}

void TestReadValuesInEditors::cleanup()
{
    m_site.reset();
}

void TestReadValuesInEditors::passingThroughChangesNothing_data()
{
    QTest::addColumn<std::function<void()>>("editor");
    QTest::newRow("sectors") << Editor<TForm_secteur>();
    QTest::newRow("inputs") << Editor<TForm_Entree>();
    QTest::newRow("outputs") << Editor<TForm_sortie>();
    QTest::newRow("keypads") << Editor<TForm_clavier>();
    QTest::newRow("parameters") << Editor<TForm_parametre>();
    QTest::newRow("printer") << Editor<TForm_imprime>();
    QTest::newRow("Belcastrone") << Editor<TForm_belcastrone>();
    QTest::newRow("codes") << Editor<TForm_code>();
    QTest::newRow("families") << Editor<TForm_famille>();
    QTest::newRow("automatic arming") << Editor<TForm_mesauto>();
    QTest::newRow("clocks") << Editor<TForm_horloge>();
    QTest::newRow("badges") << Editor<TForm_Badge>();
    QTest::newRow("readers") << Editor<TForm_LectProx>();
    QTest::newRow("video zones") << Editor<TForm_Video>();
    QTest::newRow("automaton") << Editor<TForm_automate>();
    QTest::newRow("transmitter") << Editor<TForm_Trans>();
    QTest::newRow("GSM interface") << Editor<TForm_sarbonel>();
    QTest::newRow("network") << Editor<TForm_reseau>();
}

void TestReadValuesInEditors::passingThroughChangesNothing()
{
    QFETCH(std::function<void()>, editor);
    const QStringList before = SiteCells();
    MessageRecorder recorder;
    editor();
    QCOMPARE(recorder.texts(), QStringList());
    const QStringList after = SiteCells();
    QStringList changed;
    for (qsizetype cell = 0; cell < std::min(before.size(), after.size()); ++cell)
        if (before.at(cell) != after.at(cell))
            changed << before.at(cell) + QStringLiteral(" -> ") + after.at(cell).section(u'=', 1);
    // The inputs editor labels each input anew in COD_ENT.DBF as it closes.
    changed.removeIf([](const QString &cell) { return cell.startsWith(QStringLiteral("COD_ENT.DBF")); });
    QCOMPARE(changed, QStringList());
    QCOMPARE(after.size(), before.size());
}

// The pre-warning and the deferral show their stored numbers whole, within
// their edits, on every record.
void TestReadValuesInEditors::mesAutoShowsValuesWhole()
{
    TForm_mesauto form(nullptr);
    ShowForm(form);
    auto *warning = Child<QLineEdit>(form, "DBEdit_Preavert");
    auto *deferral = Child<QLineEdit>(form, "DBEdit_differe");
    QToolButton *next = form.findChild<ui::DbNavigator *>()->button(ui::DbNavigator::Next);
    QStringList shown;
    for (int record = 1; record <= 3; ++record) {
        shown << warning->displayText() + QLatin1Char('/') + deferral->displayText();
        QVERIFY2(ShowsWhole(warning) && ShowsWhole(deferral), qPrintable(shown.last()));
        next->click();
    }
    const QString warningS2 = m_site->stored(QStringLiteral("MESAUTO.DBF"), 2, QStringLiteral("PREAVIS"));
    QCOMPARE(warningS2, QStringLiteral("111"));
    QCOMPARE(shown.at(0).section(u'/', 0, 0), QStringLiteral("-11"));
    QCOMPARE(shown.at(1).section(u'/', 0, 0), QStringLiteral("111"));
    QCOMPARE(shown.at(2).section(u'/', 1, 1), QStringLiteral("239"));
}

VARNELIS_UI_TEST_MAIN(TestReadValuesInEditors)
#include "test_read_values_in_editors.moc"
