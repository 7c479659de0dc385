/*
 * Tests the main window through Qt test slots. Each test builds a fresh window, puts it in a state
 * through its public state methods or by triggering its menu actions, and checks the menus,
 * buttons, captions and session globals that follow. A modal form that a command opens is answered
 * from inside its own modal loop, by a callback registered with WhenModalShown before the trigger,
 * so the trigger returns only once that callback has closed the form. Program-wide globals are
 * held by a guard that init emplaces and cleanup resets. Fixture sites are copied into temporary
 * data roots, with one column of the settings table and one of the network table rewritten for
 * each data row.
 */
#include "app/sdi_app_form.h"
#include "app/user_password.h"
#include "config/transmission/form_automate.h"
#include "link/com_rs232.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "platform/dbase/table.h"
#include "reports/form_imp_etat.h"
#include "reports/report_output_recorder.h"
#include "sim/simulated_central.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "supervision/form_emul_clavier.h"
#include "supervision/form_monitoring.h"
#include "support/fake_link_environment.h"
#include "support/fixture_data_root.h"
#include "support/gui_test_main.h"
#include "support/icon_button_names.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"
#include "support/modem_call.h"
#include "support/program_globals.h"
#include "support/table_column.h"
#include "tools/site_template.h"
#include "transfer/read/form_cent_pc.h"
#include "transfer/read/form_historique.h"
#include "transfer/send/form_pc_cent.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

// Timeout in milliseconds for every QTRY wait on the modem session or the window: ten seconds.
constexpr int Patience = 10000;

// What windowStates does to the window before checking it: nothing, apply an opened site, apply
// one and close it again, or unlock the site menu.
enum class Steps { None, Open, OpenThenClose, Unlock };

// Object names of the enabled actions of the menu, in the menu's order, because QTEST compares
// whole lists. Separators are skipped, so only commands are counted.
QStringList EnabledItems(const QMenu *menu)
{
    QStringList names;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator() && a->isEnabled())
            names << a->objectName();
    }
    return names;
}

// Uses isVisibleTo(&w) rather than isVisible, so the check also holds for a window that was never
// shown. The six buttons are tested in a fixed order, and every expected list in the data follows
// that order.
QStringList VisibleButtons(const TSDIAppForm &w)
{
    QStringList names;
    for (const QToolButton *b : {w.ExitBtn, w.SpeedButton_motpasse, w.SpeedButton_newsite, w.SpeedButton_closesite,
                                 w.SpeedButton_opensite, w.SpeedButton_appellesite}) {
        if (b->isVisibleTo(&w))
            names << b->objectName();
    }
    return names;
}

// Enabled items of Paramétrage and Transfert, less the thirteen actions listed here. The
// comparison then sees only the items that the version and model gating moves. removeOne drops one
// entry per name.
QStringList EnabledGatedItems(const TSDIAppForm &w)
{
    QStringList names = EnabledItems(w.Menu_Parametrage) + EnabledItems(w.Menu_Transfert);
    for (const QAction *always :
         {w.Menu_Parametrage_Secteurs, w.Menu_Parametrage_Code, w.Menu_Parametrage_Familles, w.Menu_Parametrage_Entrees,
          w.Menu_Parametrage_Sorties, w.Menu_Parametrage_Claviers, w.Menu_Parametrage_Parametre,
          w.Menu_Parametrage_Transmetteur, w.Menu_Transfert_COM, w.Menu_Transfert_Modem, w.Menu_Transfert_PCCentrale,
          w.Menu_Transfert_CentralePC, w.Menu_Transfert_HistoriquePC})
        names.removeOne(always->objectName());
    return names;
}

// Opens the Transfert menu from the event loop, as a click on the menu bar
// does, and closes it.
void OpenTransfertMenu(TSDIAppForm &w)
{
    // Opens the window's site state so that the Transfert menu can pop up. The monitoring test
    // shows that the rule takes the version from the site's own row, not from the version given
    // here: a row of 205 stays off although 206 is passed.
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("206/xxx"));
    w.show();
    bool asked = false;
    // The popup is started from a zero-delay timer so that it runs inside the event loop that
    // QTRY_VERIFY spins, as a click on the bar would, and it emits aboutToShow there.
    QTimer::singleShot(0, &w, [&] {
        asked = true;
        w.Menu_Transfert->popup(w.mapToGlobal(QPoint(0, 0)));
    });
    // Spins the event loop until the timer has fired and the menu has been asked to open.
    QTRY_VERIFY(asked);
    // Closes the menu so that it does not stay open over the checks that follow.
    w.Menu_Transfert->hide();
}

// Quits by the window's close box or by "&Quitter".
void Quit(TSDIAppForm &w, bool closeBox)
{
    // The window is shown first, so that the callers' later check of isVisible tells whether
    // quitting really closed it.
    w.show();
    if (closeBox)
        w.close();
    else
        w.Quitter1->trigger();
}

// A data root holding one site, opened, with the PC link of the program
// settings and the connection of the site's network table.
void OpenFixtureSite(const QTemporaryDir &root, const QString &version, const QString &pcLink,
                     const QString &connection)
{
    // Copies a data root that holds this one site, at the requested version, then points the
    // program globals at it.
    SiteFixture site;
    site.version = version;
    CopyFixtureDataRoot(root.path(), {site});
    // AppDir keeps a trailing slash.
    AppDir = root.path() + QLatin1Char('/');
    SiteCode = site.code;
    SiteDir = SiteFolder(site.code);
    // Rewrites only the PC link column of the settings table after the copy, so each data row
    // decides it.
    SetColumn(SitesFolder(), QStringLiteral("INI.DBF"), QStringLiteral("COM"), pcLink);
    // Rewrites the connection column of the site's network table in the same way.
    SetColumn(SiteDir, QStringLiteral("ADR_IP.DBF"), QStringLiteral("CONNEXION"), connection);
}

} // namespace

// Registers Steps so that it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Steps)

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowStates_data();
    void windowStates();
    void firstSizeShowsTheWholeBar();
    void speedButtonsShowTheirGlyphs();
    void speedButtonsAreNamed();
    void passwordUnlocksOnlyWithTheRightText_data();
    void passwordUnlocksOnlyWithTheRightText();
    void gatingFollowsTheLastSite_data();
    void gatingFollowsTheLastSite();
    void monitoringIsDecidedWhenTheTransfertMenuOpens_data();
    void monitoringIsDecidedWhenTheTransfertMenuOpens();
    void monitoringStaysOffWhenATableIsMissing_data();
    void monitoringStaysOffWhenATableIsMissing();
    void monitoringCommandOpensItsForm();
    void remoteCallBarsTheModemChoiceDuringASession();
    void helpCommandsOpenTheirForms_data();
    void helpCommandsOpenTheirForms();
    void printCommandOpensTheChooser();
    void transferCommandsOpenTheirForms_data();
    void transferCommandsOpenTheirForms();
    void keypadCommandOpensItsForm();
    void readoutCommandsOpenTheirForms_data();
    void readoutCommandsOpenTheirForms();
    void transmissionCommandsOpenTheirForms_data();
    void transmissionCommandsOpenTheirForms();
    void automatonCommandOpensTheEditor();
    void quitWithoutSessionClosesAtOnce();
    void quitDuringSessionAsksFirst_data();
    void quitDuringSessionAsksFirst();
    void idleCountdownText_data();
    void idleCountdownText();
    void receivedFrameRestartsTheIdleCount();
    void modemSessionEndsFromTheMainWindow_data();
    void modemSessionEndsFromTheMainWindow();

private:
    // Lives for the whole test case. initTestCase points QSettings in user scope and native format
    // at this temporary folder, so any setting a test stores goes there.
    QTemporaryDir settingsDir;
    // Optional so that init can emplace a new guard for each test function and data row, and
    // cleanup can reset it.
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    // Created once and owned by the test object, so every test shares the same instance. The
    // automaton test checks its table afterwards.
    Site_Bd = new TSite_Bd(this);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // Set once for the whole case, on the shared session singleton.
    ModemSession::instance().delays = {100, 50};
}

void TestMainWindow::init()
{
    m_globals.emplace();
    // An empty stored password is the default for tests that do not set their own. The "no
    // password" row shows that the site menu is then enabled.
    StoreUserPassword(QString());
}

void TestMainWindow::cleanup()
{
    // Ends any modem session a test left set up before the guard is reset, so no session leaks
    // into the next test.
    ModemSession::instance().end();
    m_globals.reset();
}

void TestMainWindow::windowStates_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("siteMenu");
    QTest::addColumn<QStringList>("siteItems");
    QTest::addColumn<QStringList>("userItems");
    QTest::addColumn<bool>("siteMenus"); // Paramétrage and Transfert
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("caption");

    const QStringList noSiteItems{"Menu_Site_Nouveau", "Menu_Site_Ouvrir", "Menu_Site_Importer"};
    const QStringList siteOpenItems{"Menu_Site_Modifier", "Menu_Site_Supprimer", "Menu_Site_Imprimer",
                                    "Menu_Site_Fermer", "Menu_Site_Exporter"};
    const QStringList unlockedUser{"Menu_modif_passe", "Quitter1"};
    const QString start = QStringLiteral(" Paramétrage centrale varnelis. ");

    // A stored password with nothing done leaves the window locked: the site menu is disabled, the
    // user menu offers only the password and quit, and only two buttons show.
    QTest::newRow("locked") << "SECRET" << Steps::None << "" << false << noSiteItems
                            << QStringList{"Menu_Motdepasse", "Quitter1"} << false
                            << QStringList{"ExitBtn", "SpeedButton_motpasse"} << start;
    // Unlocking gives the same state as having no password at all.
    QTest::newRow("locked, then the password")
        << "SECRET" << Steps::Unlock << "" << true << noSiteItems << unlockedUser << false
        << QStringList{"ExitBtn", "SpeedButton_newsite", "SpeedButton_opensite"} << start;
    QTest::newRow("no password: no site open")
        << "" << Steps::None << "" << true << noSiteItems << unlockedUser << false
        << QStringList{"ExitBtn", "SpeedButton_newsite", "SpeedButton_opensite"} << start;
    // Version 206 adds the remote call, both as a menu item and as a button; the caption names the
    // site.
    QTest::newRow("site open, remote call")
        << "" << Steps::Open << "206/xxx" << true
        << QStringList{"Menu_Site_Modifier", "Menu_Site_Supprimer", "Menu_Site_Imprimer",
                       "Menu_Site_Fermer",   "Menu_Site_Appeler",   "Menu_Site_Exporter"}
        << unlockedUser << true << QStringList{"ExitBtn", "SpeedButton_closesite", "SpeedButton_appellesite"}
        << " Site: Banque";
    // Version 201 opens the same site without the remote call item and its button.
    QTest::newRow("site open, no remote call")
        << "" << Steps::Open << "201/xxx" << true << siteOpenItems << unlockedUser << true
        << QStringList{"ExitBtn", "SpeedButton_closesite"} << " Site: Banque";
    // Closing returns to the items of no site and the start caption, whatever version was opened.
    QTest::newRow("site closed again") << "" << Steps::OpenThenClose << "307/xxx" << true << noSiteItems << unlockedUser
                                       << false << QStringList{"ExitBtn", "SpeedButton_newsite", "SpeedButton_opensite"}
                                       << start;
}

void TestMainWindow::windowStates()
{
    QFETCH(QString, password);
    QFETCH(Steps, steps);
    QFETCH(QString, version);
    // Stored before the window is built, so the window starts locked or unlocked from it without
    // any further call.
    StoreUserPassword(password);

    TSDIAppForm w;
    if (steps == Steps::Unlock)
        w.UnlockSiteMenu();
    if (steps == Steps::Open || steps == Steps::OpenThenClose) {
        // Set so that the check after CloseSiteState proves the close cleared it.
        SiteDir = QStringLiteral("/data/sites/00000001");
        w.ApplySiteOpenedState(QStringLiteral("Banque"), version);
    }
    if (steps == Steps::OpenThenClose) {
        w.CloseSiteState();
        QVERIFY(SiteDir.isEmpty());
    }

    // The menu's own action tells whether the whole menu is enabled; both Paramétrage and
    // Transfert must match the same siteMenus value.
    QTEST(w.Menu_Site->menuAction()->isEnabled(), "siteMenu");
    QTEST(EnabledItems(w.Menu_Site), "siteItems");
    QTEST(EnabledItems(w.Menu_utilisateur), "userItems");
    QTEST(w.Menu_Parametrage->menuAction()->isEnabled(), "siteMenus");
    QTEST(w.Menu_Transfert->menuAction()->isEnabled(), "siteMenus");
    QVERIFY(w.Menu_utilisateur->menuAction()->isEnabled());
    QVERIFY(w.Menu_Help->menuAction()->isEnabled());
    QTEST(VisibleButtons(w), "buttons");
    QTEST(w.windowTitle(), "caption");
}

// Opens centred, every menu of the bar and every tool button in sight: no
// menu folded behind the bar's extension button.
// Each tool button has a glyph of its own, drawn whole within the button's
// icon size at the screen's pixel ratio and greyed when disabled.
void TestMainWindow::speedButtonsShowTheirGlyphs()
{
    TSDIAppForm w;
    // Share of pixels whose alpha is above 128. A glyph that covers more than 15% of its square
    // counts as drawn, not blank.
    auto opaqueShare = [](const QImage &image) {
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        }
        return double(opaque) / (image.width() * image.height());
    };
    QList<QImage> glyphs;
    for (const QToolButton *b : {w.ExitBtn, w.SpeedButton_motpasse, w.SpeedButton_newsite, w.SpeedButton_closesite,
                                 w.SpeedButton_opensite, w.SpeedButton_appellesite}) {
        QCOMPARE(b->iconSize(), QSize(32, 32));
        for (const qreal ratio : {1.0, 2.0}) {
            // At ratio 2 the pixmap must be 64x64 device pixels. This checks that the icon gives a
            // full-resolution image rather than a 32x32 one.
            const QImage drawn = b->icon().pixmap(b->iconSize(), ratio).toImage();
            QCOMPARE(drawn.size(), b->iconSize() * ratio);
            QVERIFY2(opaqueShare(drawn) > 0.15, qPrintable(b->objectName()));
            if (ratio == 1.0) {
                // Distinctness is checked only at ratio 1, so that each button's glyph differs
                // from those of the buttons before it.
                QVERIFY2(!glyphs.contains(drawn), qPrintable(b->objectName()));
                glyphs << drawn;
                // The disabled-mode pixmap must differ from the normal one, so a disabled button
                // looks greyed.
                const QImage disabled = b->icon().pixmap(b->iconSize(), QIcon::Disabled).toImage();
                QVERIFY2(disabled != drawn, qPrintable(b->objectName()));
            }
        }
    }
}

void TestMainWindow::firstSizeShowsTheWholeBar()
{
    TSDIAppForm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect screen = w.screen()->availableGeometry();
    QVERIFY(screen.contains(w.frameGeometry()));
    // The frame centre may lie up to 2 pixels from the screen centre, in Manhattan distance, to
    // allow for rounding of odd sizes.
    QVERIFY((w.frameGeometry().center() - screen.center()).manhattanLength() <= 2);

    const QMenuBar *bar = w.menuBar();
    QCOMPARE(bar->actions().size(), 5);
    for (QAction *menu : bar->actions()) {
        const QRect item = bar->actionGeometry(menu);
        // Each of the five menu titles must have a non-empty place inside the bar, so none is
        // folded away.
        QVERIFY2(!item.isEmpty() && bar->rect().contains(item), qPrintable(menu->objectName()));
    }
    // Qt's menu bar names its overflow button this way; it must be absent or hidden.
    const auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(!extension || !extension->isVisible());

    for (const bool siteOpen : {false, true}) {
        if (siteOpen)
            w.ApplySiteOpenedState(QStringLiteral("Banque"), QStringLiteral("206/xxx"));
        // Lets the layout settle after the state change before the geometry is read.
        QCoreApplication::processEvents();
        // Three buttons show in each state. With no site they are Exit, New and Open; after 206 is
        // opened they are Exit, Close and Call.
        QCOMPARE(VisibleButtons(w).size(), 3);
        for (const QToolButton *b : w.findChildren<QToolButton *>()) {
            if (b->isVisible())
                QVERIFY2(w.rect().contains(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())), qPrintable(b->objectName()));
        }
    }
}

// A reader of the screen names each icon button of the bar as the menu
// item it stands for.
void TestMainWindow::speedButtonsAreNamed()
{
    TSDIAppForm w;
    const QMap<QString, QString> expected{
        {QStringLiteral("ExitBtn"), QStringLiteral("Quitter")},
        {QStringLiteral("SpeedButton_motpasse"), QStringLiteral("Mot de passe")},
        {QStringLiteral("SpeedButton_newsite"), QStringLiteral("Nouveau")},
        {QStringLiteral("SpeedButton_closesite"), QStringLiteral("Fermer")},
        {QStringLiteral("SpeedButton_opensite"), QStringLiteral("Ouvrir")},
        {QStringLiteral("SpeedButton_appellesite"), QStringLiteral("Appeler à distance")},
    };
    // Compared as a map keyed by object name, so order does not matter.
    QCOMPARE(IconButtonNames(w), expected);
}

void TestMainWindow::passwordUnlocksOnlyWithTheRightText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("unlocked");
    // The password is stored as "SECRET" and typed as "secret", and it still unlocks, so the
    // comparison ignores case.
    QTest::newRow("right, small letters") << "secret" << int(Qt::Key_Return) << true;
    // A prefix of the right text does not unlock.
    QTest::newRow("wrong") << "secre" << int(Qt::Key_Return) << false;
    // The right text followed by Escape cancels the dialog and does not unlock.
    QTest::newRow("escape") << "secret" << int(Qt::Key_Escape) << false;
}

// The command runs the real dialog; the test types into it from inside its
// modal loop.
void TestMainWindow::passwordUnlocksOnlyWithTheRightText()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    StoreUserPassword(QStringLiteral("SECRET"));
    MessageRecorder recorder;
    TSDIAppForm w;
    WhenModalShown([&](QWidget *dialog) {
        // Types into the dialog's first line edit, then presses the row's key, which ends the
        // dialog's modal loop.
        auto *field = dialog->findChild<QLineEdit *>();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key(key));
    });
    // Runs the real dialog; click returns only after the callback has closed it.
    w.SpeedButton_motpasse->click();

    QTEST(w.Menu_Site->menuAction()->isEnabled(), "unlocked");
    // The password item is disabled exactly when the window is unlocked.
    QTEST(!w.Menu_Motdepasse->isEnabled(), "unlocked");
    QTEST(w.Menu_modif_passe->isEnabled(), "unlocked");
    // No message box is shown in any row, not even after a wrong password.
    QVERIFY(recorder.messages.isEmpty());
}

void TestMainWindow::gatingFollowsTheLastSite_data()
{
    QTest::addColumn<QStringList>("sites"); // "version/model" applied in turn
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("as designed, before any site")
        << QStringList{}
        << QStringList{"Menu_Parametrage_MESautomatique", "Menu_Parametrage_Imprimante", "Menu_Parametrage_Belcastrone",
                       "Menu_Parametrage_Sarbonel",       "Menu_Parametrage_Prox",       "Menu_Parametrage_Badge",
                       "Menu_Parametrage_Video",          "Menu_Transfert_Emul_Clavier"};
    // Each entry is a version and a model separated by one space; the model is read with toInt.
    QTest::newRow("7412 307") << QStringList{"307/xxx 4"}
                              << QStringList{"Menu_Parametrage_Sarbonel",  "Menu_Parametrage_Video",
                                             "Menu_Parametrage_Reseaux",   "Menu_Parametrage_Automate",
                                             "Menu_Parametrage_Horloge",   "Menu_Transfert_ControleurenregPC",
                                             "Menu_Transfert_Emul_Clavier"};
    // Gating after the second site replaces that of the first: the enabled set depends only on the
    // last site applied.
    QTest::newRow("7441 307, then 7440 201")
        << QStringList{"307/xxx 6", "201/xxx 3"}
        << QStringList{"Menu_Parametrage_MESautomatique", "Menu_Parametrage_Imprimante",
                       "Menu_Transfert_ControleurenregPC"};
    QTest::newRow("7410 206, then 7411 306") << QStringList{"206/xxx 1", "306/xxx 4"}
                                             << QStringList{"Menu_Parametrage_Sarbonel", "Menu_Parametrage_Video",
                                                            "Menu_Parametrage_Reseaux", "Menu_Transfert_Emul_Clavier"};
}

void TestMainWindow::gatingFollowsTheLastSite()
{
    QFETCH(QStringList, sites);
    TSDIAppForm w;
    for (const QString &site : sites) {
        const QStringList versionAndModel = site.split(QLatin1Char(' '));
        w.ApplySiteOpenedState(QStringLiteral("Site"), versionAndModel[0]);
        // Gating is applied after the site state for each site in turn.
        w.ApplyMenuGating(versionAndModel[0], versionAndModel[1].toInt());
    }
    QTEST(EnabledGatedItems(w), "enabled");
}

void TestMainWindow::monitoringIsDecidedWhenTheTransfertMenuOpens_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("pcLink");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("monitoring");
    // One row per table the rule reads.
    QTest::newRow("306, LAN, public") << "306/xxx"
                                      << "LAN"
                                      << "W" << true;
    // The site's row holds 205, and that alone turns monitoring off, since the link and connection
    // are those of an enabled row.
    QTest::newRow("site row: 205") << "205/xxx"
                                   << "LAN"
                                   << "L" << false;
    // A serial port as the PC link turns it off.
    QTest::newRow("settings: serial port") << "206/xxx"
                                           << "/dev/ttyS0"
                                           << "L" << false;
    // A GPRS connection in the network table turns it off.
    QTest::newRow("network table: GPRS") << "206/xxx"
                                         << "LAN"
                                         << "G" << false;
}

// The rule reads the program settings, the site's network table and the
// site's row each time the menu opens.
void TestMainWindow::monitoringIsDecidedWhenTheTransfertMenuOpens()
{
    QFETCH(QString, version);
    QFETCH(QString, pcLink);
    QFETCH(QString, connection);
    // The temporary root must outlive the window, because the rule reads its tables when the menu
    // opens.
    QTemporaryDir root;
    OpenFixtureSite(root, version, pcLink, connection);

    TSDIAppForm w;
    // Enabled by hand first, so that a false result shows the rule disabled the item rather than
    // that it was never enabled.
    w.Menu_Transfert_Monitoring->setEnabled(true);
    OpenTransfertMenu(w);
    QTEST(w.Menu_Transfert_Monitoring->isEnabled(), "monitoring");
}

void TestMainWindow::monitoringStaysOffWhenATableIsMissing_data()
{
    QTest::addColumn<bool>("programSettings");
    QTest::addColumn<QString>("message");
    QTest::newRow("ADR_IP.DBF") << false << "Table introuvable : ADR_IP.DBF";
    QTest::newRow("INI.DBF") << true << "Table introuvable : INI.DBF";
}

// The failure is reported in French where the command runs: the menu's
// signal is emitted here outside any event handler, so an exception the
// command let escape would end this test.
void TestMainWindow::monitoringStaysOffWhenATableIsMissing()
{
    QFETCH(bool, programSettings);
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("206/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    // The removal is verified, so the test cannot pass on a table that was never in the fixture.
    QVERIFY(QFile::remove(QDir(programSettings ? SitesFolder() : SiteDir)
                              .filePath(programSettings ? QStringLiteral("INI.DBF") : QStringLiteral("ADR_IP.DBF"))));

    MessageRecorder recorder;
    TSDIAppForm w;
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("206/xxx"));
    w.Menu_Transfert_Monitoring->setEnabled(true);
    // The signal is emitted directly rather than by popping the menu up, so the handler runs
    // synchronously here.
    emit w.Menu_Transfert->aboutToShow();
    QVERIFY(!w.Menu_Transfert_Monitoring->isEnabled());
    // Exactly one error is shown, and it names the missing table.
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
    QTEST(recorder.messages[0].text, "message");
}

void TestMainWindow::monitoringCommandOpensItsForm()
{
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("307/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    TSDIAppForm w;
    QString shownCaption;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        // Closing through the form's own quit handler ends its modal loop.
        static_cast<TForm_Monitoring *>(form)->Quitter_MonitoringClick();
    });
    // Enabled directly, since no menu opened to run the monitoring rule.
    w.Menu_Transfert_Monitoring->setEnabled(true);
    w.Menu_Transfert_Monitoring->trigger();
    QCOMPARE(shownCaption, QStringLiteral("Monitoring"));
    // The global form pointer is cleared once the form closes.
    QCOMPARE(Form_Monitoring, nullptr);
}

void TestMainWindow::remoteCallBarsTheModemChoiceDuringASession()
{
    TSDIAppForm w;
    // Marks a modem session as running before the remote call form opens.
    ModemSession::instance().setUp();
    WhenModalShown([](QWidget *form) { static_cast<QDialog *>(form)->accept(); });
    w.Menu_Site_AppelerClick();
    // While a session runs, the modem choice of the Transfert menu is disabled.
    QVERIFY(!w.Menu_Transfert_Modem->isEnabled());
    QVERIFY(w.Timer_Tempo_Connexion->isActive()); // the idle count runs on once the form is closed
    ModemSession::instance().end();
    WhenModalShown([](QWidget *form) { static_cast<QDialog *>(form)->accept(); });
    // After the session ends, calling again re-enables the modem choice, so the choice is decided
    // at each call.
    w.Menu_Site_AppelerClick();
    QVERIFY(w.Menu_Transfert_Modem->isEnabled());
}

void TestMainWindow::helpCommandsOpenTheirForms_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::newRow("about") << "Menu_Help_About"
                           << "A propos";
    QTest::newRow("compatibility") << "Menu_Help_Compatible"
                                   << " Compatibilités avec centrale";
}

void TestMainWindow::helpCommandsOpenTheirForms()
{
    QFETCH(QString, item);
    TSDIAppForm w;
    QString shownCaption;
    QWidget *owner = nullptr;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        // Closes the form through its "&Fermer" button, as a user would.
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("&Fermer"))
                b->click();
        }
    });
    w.findChild<QAction *>(item)->trigger();
    QTEST(shownCaption, "caption");
    QCOMPARE(owner, &w);
    // No modal widget is left open after the command returns.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// "&Imprimer" opens the print chooser of the open site, owned by the main
// window, and forgets it when it closes.
void TestMainWindow::printCommandOpensTheChooser()
{
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("307/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    TSDIAppForm w;
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("307/xxx"));
    QString shownCaption;
    QWidget *owner = nullptr;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        // Cancels the chooser, which ends its modal loop and returns control to the trigger.
        form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    QVERIFY(w.Menu_Site_Imprimer->isEnabled());
    w.Menu_Site_Imprimer->trigger();
    QCOMPARE(shownCaption, QStringLiteral("Impression"));
    QCOMPARE(owner, &w);
    // The chooser's global pointer is cleared after it closes.
    QVERIFY(!Form_Imp_Etat);
}

void TestMainWindow::transferCommandsOpenTheirForms_data()
{
    QTest::addColumn<bool>("reading");
    QTest::newRow("PC -> Centrale") << false;
    QTest::newRow("Centrale -> PC") << true;
}

// "Paramétrage PC -> Centrale" and "Paramétrage Centrale -> PC" open the
// sending and reading forms over the open site, owned by the main window,
// each with its own blocks; closing one lets go of its serial reader.
void TestMainWindow::transferCommandsOpenTheirForms()
{
    QFETCH(bool, reading);
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("307/xxx"), QStringLiteral("LAN"), QStringLiteral("W"));
    TSDIAppForm w;
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("307/xxx"));
    QString shownCaption;
    QWidget *owner = nullptr;
    QStringList offered;
    bool networkButton = false;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        // Collects the names of the blocks that the form offers, in the list's order.
        const QListWidget *list = form->findChild<QListWidget *>(QStringLiteral("SrcList"));
        for (int row = 0; row < list->count(); ++row)
            offered << list->item(row)->text();
        networkButton = form->findChild<QToolButton *>(QStringLiteral("SpeedButton_IP"))->isEnabled();
        form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    QAction *command = reading ? w.Menu_Transfert_CentralePC : w.Menu_Transfert_PCCentrale;
    QVERIFY(command->isEnabled());
    command->trigger();
    // The two captions differ; the sending form's ends with a period.
    QCOMPARE(shownCaption, reading ? QStringLiteral("Centrale -> PC") : QStringLiteral("PC -> Centrale."));
    QCOMPARE(owner, &w);
    QCOMPARE(offered.first(), QStringLiteral("Secteurs"));
    // Only a send initialises the central; a read ends with the clocks.
    QCOMPARE(offered.count(QStringLiteral("Initialise centrale")), reading ? 0 : 1);
    if (reading)
        QCOMPARE(offered.last(), QStringLiteral("Horloges"));
    QVERIFY(networkButton);
    // Both form pointers are cleared, and the serial reader is released, once the form is
    // cancelled.
    QVERIFY(!Form_PC_Cent && !Form_Cent_PC);
    QVERIFY(!SerialReader);
}

// "Emulation clavier" opens the keypad emulation over the open site, owned
// by the main window; closing it lets go of its serial reader.
void TestMainWindow::keypadCommandOpensItsForm()
{
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("307/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    TSDIAppForm w;
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("307/xxx"));
    QString shownCaption;
    QWidget *owner = nullptr;
    bool networkButton = false;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        networkButton = form->findChild<QToolButton *>(QStringLiteral("SpeedButton_IP"))->isEnabled();
        form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    QVERIFY(w.Menu_Transfert_Emul_Clavier->isEnabled());
    w.Menu_Transfert_Emul_Clavier->trigger();
    QCOMPARE(shownCaption, QStringLiteral("Emulation clavier centrale"));
    QCOMPARE(owner, &w);
    QVERIFY(networkButton);
    QVERIFY(!Form_Emul_Clavier);
    QVERIFY(!SerialReader);
}

void TestMainWindow::readoutCommandsOpenTheirForms_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("printTitle");
    QTest::newRow("history") << "Menu_Transfert_HistoriquePC"
                             << "Relevé Historique"
                             << "HISTO.TXT"
                             << "Impression relevé historique.";
    QTest::newRow("recorder") << "Menu_Transfert_ControleurenregPC"
                              << "Relevé contrôleur enregistreur"
                              << "CEI.TXT"
                              << "Impression relevé contrôleur.";
}

// Each read-out command opens its form, owned by the main window, on the
// site's log file, and the form prints through the report engine.
void TestMainWindow::readoutCommandsOpenTheirForms()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, file);
    QFETCH(QString, printTitle);
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("307/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    // The log file is written into the site folder under the row's file name, where the form looks
    // for it.
    QFile log(QDir(SiteDir).filePath(file));
    QVERIFY(log.open(QIODevice::WriteOnly));
    // Raw bytes with CR LF line ends, a single-byte é (0xE9) and a leading empty line. The printed
    // lines below show that the form decodes them to "Relevé", splits at CR LF and keeps the empty
    // lines.
    log.write("\r\nRelev\xE9 du 01/12/2026\r\n\r\n08:15 MES\r\n");
    log.close();
    TSDIAppForm w;
    // Captures what the report engine prints, instead of sending it to a printer.
    ReportOutputRecorder output;
    QString shownCaption;
    QWidget *owner = nullptr;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        // Opens the file before printing, then exits; the printout depends on this order.
        form->findChild<QToolButton *>(QStringLiteral("SpeedButton_ouvrir"))->click();
        form->findChild<QToolButton *>(QStringLiteral("SpeedButton_imprime"))->click();
        form->findChild<QToolButton *>(QStringLiteral("ExitBtn"))->click();
    });
    QAction *command = w.findChild<QAction *>(item);
    // Enabled by hand, since no gating ran for this window.
    command->setEnabled(true);
    command->trigger();
    QCOMPARE(shownCaption, caption);
    QCOMPARE(owner, &w);
    QCOMPARE(output.printedTitles(), QStringList{printTitle});
    // The four short lines fit on a single page.
    QCOMPARE(output.printed[0].pages.size(), 1);
    QStringList printed;
    for (const reports::PlacedItem &line : output.printed[0].pages[0].items)
        printed << line.text;
    QCOMPARE(printed, (QStringList{"", "Relevé du 01/12/2026", "", "08:15 MES"}));
    QVERIFY(!Form_historique && !Form_cei);
    QVERIFY(!SerialReader);
}

void TestMainWindow::transmissionCommandsOpenTheirForms_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::newRow("transmitter") << "Menu_Parametrage_Transmetteur"
                                 << " Transmetteur.";
    QTest::newRow("GSM interface") << "Menu_Parametrage_Sarbonel"
                                   << "Interface GSM.";
}

// The Paramétrage commands of the transmitter and of the GSM interface open
// their forms on the open site, owned by the main window.
void TestMainWindow::transmissionCommandsOpenTheirForms()
{
    QFETCH(QString, item);
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("206/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    TSDIAppForm w;
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("206/xxx"));
    // Gating for version 206 and model 3 is applied, so the item's enabled state comes from the
    // version and model rules.
    w.ApplyMenuGating(QStringLiteral("206/xxx"), 3);
    QString shownCaption;
    QWidget *owner = nullptr;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        // Rejected closes the form as a cancel would.
        static_cast<QDialog *>(form)->done(QDialog::Rejected);
    });
    auto *action = w.findChild<QAction *>(item);
    QVERIFY(action->isEnabled());
    action->trigger();
    QTEST(shownCaption, "caption");
    QCOMPARE(owner, &w);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    SiteDir.clear();
}

// "&Automate", enabled for a 307 firmware, opens the automaton editor on the
// open site's steps, owned by the main window, and forgets it when it closes.
void TestMainWindow::automatonCommandOpensTheEditor()
{
    QTemporaryDir root;
    OpenFixtureSite(root, QStringLiteral("307/xxx"), QStringLiteral("LAN"), QStringLiteral("L"));
    TSDIAppForm w;
    w.ApplySiteOpenedState(QStringLiteral("Site"), QStringLiteral("307/xxx"));
    // Uses the ModelCode global as the current state leaves it, so the automaton item is gated
    // like a real open site.
    w.ApplyMenuGating(QStringLiteral("307/xxx"), ModelCode);
    QString shownCaption;
    QWidget *owner = nullptr;
    int steps = 0;
    WhenModalShown([&](QWidget *form) {
        shownCaption = form->windowTitle();
        owner = form->parentWidget();
        // Reads the number of step rows that the editor's grid shows.
        steps = form->findChild<QTableView *>(QStringLiteral("DBGrid_automate"))->model()->rowCount();
        form->findChild<QPushButton *>(QStringLiteral("Button_abandon"))->click();
    });
    QVERIFY(w.Menu_Parametrage_Automate->isEnabled());
    w.Menu_Parametrage_Automate->trigger();
    QCOMPARE(shownCaption, QStringLiteral("Automate"));
    QCOMPARE(owner, &w);
    // The editor shows 32 steps of the fixture site.
    QCOMPARE(steps, 32);
    QVERIFY(!Form_automate);
    // The automaton table is closed again once the editor is abandoned.
    QVERIFY(!Site_Bd->Table_automate.isActive());
    SiteDir.clear();
}

void TestMainWindow::quitWithoutSessionClosesAtOnce()
{
    MessageRecorder recorder;
    for (bool closeBox : {false, true}) {
        // A fresh window is built for each way of quitting.
        TSDIAppForm w;
        Quit(w, closeBox);
        QVERIFY(!w.isVisible());
    }
    // Without a session, quitting asks nothing in either way.
    QVERIFY(recorder.messages.isEmpty());
}

void TestMainWindow::quitDuringSessionAsksFirst_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<ui::Answer>("answer");
    QTest::newRow("Quitter, Abandonner") << false << ui::Answer::Abort;
    QTest::newRow("close box, Abandonner") << true << ui::Answer::Abort;
    QTest::newRow("Quitter, Oui") << false << ui::Answer::Yes;
    QTest::newRow("close box, Oui") << true << ui::Answer::Yes;
}

// The modem session's line is a pseudo-terminal: the test sees what the
// modem would receive.
void TestMainWindow::quitDuringSessionAsksFirst()
{
    QFETCH(bool, closeBox);
    QFETCH(ui::Answer, answer);
    SimulatedCentral modem;
    // The simulated modem listens on a pseudo-terminal, and the session's port is opened on it, so
    // every byte the program sends can be checked.
    QVERIFY(modem.listenPty());
    FakeLinkEnvironment environment;
    QVERIFY(ModemSession::instance().openPort(environment, modem.devicePath()));
    ModemSession::instance().setUp();

    MessageRecorder recorder;
    // The one question the window asks gets this row's answer.
    recorder.answers = {answer};
    TSDIAppForm w;
    Quit(w, closeBox);

    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Warning);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Déconnexion du modem"));
    // The warning offers Yes and Abort.
    QCOMPARE(recorder.messages[0].buttons, ui::Buttons::YesAbort);
    if (answer == ui::Answer::Abort) {
        // Waits 300 ms, so that a hang-up sent late would still be caught by the checks below.
        QTest::qWait(300);
        QVERIFY(w.isVisible());
        // Abort keeps the window, the session flag, the open port and a silent line.
        QCOMPARE(RemoteSessionFlag, quint8(1));
        QVERIFY(SerialReader && SerialReader->isPortOpen());
        QVERIFY(modem.rawWrites().isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), Patience);
    // Yes sends "+++", the modem escape to command mode, then "ATH\r", the hang-up command, and
    // closes the window.
    QTRY_COMPARE_WITH_TIMEOUT(modem.rawWrites().join(), QByteArray("+++ATH\r"), Patience);
    QVERIFY(!SerialReader);
    QCOMPARE(RemoteSessionFlag, quint8(0));
    // Still one message: the hang-up asks nothing more.
    QCOMPARE(recorder.messages.size(), 1);
}

void TestMainWindow::idleCountdownText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // At 60 seconds or more the text is minutes, a colon, two-digit seconds and " m": 599 is 9 min
    // 59 s, "9:59 m", and 65 is "1:05 m".
    QTest::newRow("first tick") << 599 << "9:59 m";
    QTest::newRow("ten minutes") << 600 << "10:00 m";
    QTest::newRow("one minute") << 60 << "1:00 m";
    QTest::newRow("seconds below ten") << 65 << "1:05 m";
    // Below a minute only the seconds are shown, followed by " s".
    QTest::newRow("below a minute") << 59 << "59 s";
    QTest::newRow("end") << 0 << "0 s";
}

void TestMainWindow::idleCountdownText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(IdleCountdownText(seconds), text);
}

void TestMainWindow::receivedFrameRestartsTheIdleCount()
{
    TSDIAppForm w;
    // Sets up a modem session with a simulated modem, so that frames can pass.
    ModemCall call;
    // Showing the connection refills the idle count and shows its label and status text.
    w.ShowConnectionState(true);
    QCOMPARE(ConnectTimeLeft, ConnectTimeFull);
    QVERIFY(w.Label_Connexion->isVisibleTo(&w));
    QCOMPARE(w.StatusPanel->text(), QStringLiteral("Connexion avec site distant"));
    // One tick from full shows "9:59 m", the text of IdleCountdownText(599).
    w.Timer_Tempo_ConnexionTimer();
    QCOMPARE(w.Label_Connexion->text(), QStringLiteral("9:59 m"));
    // Ticks down to 6 seconds left; one more tick leaves 5, shown as "5 s".
    while (ConnectTimeLeft > 6)
        w.Timer_Tempo_ConnexionTimer();
    w.Timer_Tempo_ConnexionTimer();
    QCOMPARE(w.Label_Connexion->text(), QStringLiteral("5 s"));
    ModemSession::instance().send(SimulatedCentral::frame(0x05, 0x9E, {}));
    QTRY_COMPARE_WITH_TIMEOUT(ConnectTimeLeft, ConnectTimeFull, Patience); // the central's acknowledgement
    // After the refill one tick shows "9:59 m" again, proving the count restarted from full.
    w.Timer_Tempo_ConnexionTimer();
    QCOMPARE(w.Label_Connexion->text(), QStringLiteral("9:59 m"));
    // A screenshot is taken only when an environment variable names a folder for it.
    if (const QString folder = qEnvironmentVariable("VARNELIS_SCREENSHOTS"); !folder.isEmpty()) {
        w.resize(800, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(folder + QStringLiteral("/main_window_modem_session.png"));
    }
}

// The idle count at 0 hangs the modem up first; a lost carrier ends the
// session at once. Either way the user is told and the indicator goes.
void TestMainWindow::modemSessionEndsFromTheMainWindow_data()
{
    QTest::addColumn<bool>("carrierLost");
    QTest::addColumn<QByteArray>("modemGets");
    QTest::newRow("idle count at 0") << false << QByteArray("+++ATH\r");
    QTest::newRow("carrier lost") << true << QByteArray();
}

void TestMainWindow::modemSessionEndsFromTheMainWindow()
{
    QFETCH(bool, carrierLost);
    QFETCH(QByteArray, modemGets);
    MessageRecorder recorder;
    TSDIAppForm w;
    ModemCall call;
    w.ShowConnectionState(true);
    w.Timer_Tempo_Connexion->start();
    // Counts the bytes the modem has already received, so the comparison below covers only what
    // the session ends with.
    const qsizetype sentBefore = call.modem.received().size();
    if (carrierLost) {
        // The central hangs up, and the session's result becomes no carrier.
        call.modem.centralHangsUp();
        QTRY_COMPARE_WITH_TIMEOUT(ModemResult, int(ModemNoCarrier), Patience);
    } else {
        ModemSession::instance().expireAtNextTick(); // as closing the site does
    }
    // One tick makes the window notice the end and close the session.
    w.Timer_Tempo_ConnexionTimer();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.messages.size(), 1, Patience);
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Déconnexion du modem"));
    // After the idle count the modem receives "+++ATH\r"; after a lost carrier it receives nothing
    // more.
    QCOMPARE(call.modem.received().mid(sentBefore), modemGets);
    // The timer stops, the label hides and the status text clears. The session flag and the count
    // drop to 0, and the serial reader is released.
    QVERIFY(!w.Timer_Tempo_Connexion->isActive());
    QVERIFY(!w.Label_Connexion->isVisibleTo(&w));
    QVERIFY(w.StatusPanel->text().isEmpty());
    QCOMPARE(RemoteSessionFlag, quint8(0));
    QCOMPARE(ConnectTimeLeft, 0);
    QVERIFY(!SerialReader);
}

VARNELIS_UI_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
