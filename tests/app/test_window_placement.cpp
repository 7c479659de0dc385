// Every window of the program opens whole inside the screen's available
// area, centred where the program centres it, at the size it settles at:
// each is opened the way the installer opens it (a command of the main
// window, then the buttons of the forms it opens), over the largest site
// of the model with the most controls. On Qt's offscreen platform the
// screen is the size that VARNELIS_TEST_SCREEN gives ("1280x800"), 1024 x
// 768 by default; on a display (QT_QPA_PLATFORM=xcb, as
// tests/support/under_window_manager.sh runs it) each window is checked as
// the X server has it, framed by the window manager, inside the work area
// that the desktop's panel leaves.
#include "app/sdi_app_form.h"
#include "app/site_commands.h"
#include "app/user_password.h"
#include "platform/ui/application.h"
#include "platform/ui/window_placement.h"
#include "site/data_root.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "supervision/form_cde_sorties.h"
#include "supervision/form_exm.h"
#include "supervision/form_monitoring.h"
#include "supervision/monitoring_message.h"
#include "support/desktop_frame.h"
#include "support/fixture_data_root.h"
#include "support/largest_site.h"
#include "support/message_recorder.h"
#include "support/offscreen_screen.h"
#include "support/program_globals.h"
#include "support/table_column.h"
#include "transfer/read/form_cent_pc.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace {

const QString SiteCodeOpened = QStringLiteral("00000001");

// Where a window is centred.
enum class Centre {
    Screen, // the screen's available area
    Owner,  // the window that owns it
    None,   // put by the program at a place of its own
};

// One window of a walk: what opens it from the window shown before (the
// main window first), and where it is centred.
struct Opening {
    QString name;
    std::function<void(QWidget *)> open;
    Centre centre = Centre::Screen;
    int times = 1; // opened, checked and closed again, in a row
    // What happens to the window once it has settled (the central reports),
    // after which it is checked again.
    std::function<void(QWidget *)> then;
};

using Walk = QList<Opening>;

// How many windows a walk opens.
int WindowsOpened(const Walk &walk)
{
    int windows = 0;
    int repeats = 1;
    for (const Opening &opening : walk) {
        repeats *= opening.times;
        windows += repeats;
    }
    return windows;
}

Opening Times(int times, Opening opening)
{
    opening.times = times;
    return opening;
}

Opening Command(const QString &action, Centre centre = Centre::Screen)
{
    return {action, [action](QWidget *shown) {
                QAction *command = shown->findChild<QAction *>(action);
                QVERIFY2(command && command->isEnabled(), qPrintable(action));
                command->trigger();
            },
            centre};
}

// A menu handler of the main window, for the commands its state disables
// while a site is open or no password is set.
Opening Handler(const QString &name, void (TSDIAppForm::*handler)())
{
    return {name, [handler](QWidget *shown) { (static_cast<TSDIAppForm *>(shown)->*handler)(); }};
}

Opening Click(const QString &button, Centre centre = Centre::Screen)
{
    return {button, [button](QWidget *shown) {
                auto *pressed = shown->findChild<QAbstractButton *>(button);
                QVERIFY2(pressed && pressed->isEnabled(), qPrintable(button));
                pressed->click();
            },
            centre};
}

// The first function of the print chooser's list named `function` chosen,
// then its preview asked for.
Opening Preview(const QString &function)
{
    return {function, [function](QWidget *shown) {
                auto *list = shown->findChild<QListWidget *>(QStringLiteral("SrcList"));
                const QList<QListWidgetItem *> found = list->findItems(function, Qt::MatchExactly);
                QVERIFY2(!found.isEmpty(), qPrintable(function));
                list->setCurrentItem(found.first());
                shown->findChild<QAbstractButton *>(QStringLiteral("Button_previsualise"))->click();
            }};
}

template <class Form>
Opening Call(const QString &name, void (Form::*handler)())
{
    return {name, [handler](QWidget *shown) {
                auto *form = qobject_cast<Form *>(shown);
                QVERIFY2(form, shown->metaObject()->className());
                (form->*handler)();
            }};
}

QString Describe(const QWidget *window)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
}

QString Describe(const QRect &r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A window opens, and a window manager frames it, in their own time, more
// so on a busy machine.
constexpr int SettleTimeoutMs = 20000;

// A manager may round a size the window's hints allow (openbox gives the
// dynamic address form 2 pixels more, at times only when it first maps it):
// a resize of the program's is told by more.
bool SameSizeOnDisplay(const QSize &one, const QSize &other)
{
    const QSize unlike = one - other;
    return std::abs(unlike.width()) <= 2 && std::abs(unlike.height()) <= 2;
}

// What keeps a window from standing whole and centred now, one line a fault.
QStringList FaultsNow(const QWidget *window, Centre centre)
{
    const DesktopFrame shown = FrameOnDesktop(window);
    if (!shown.framed)
        return {Describe(window) + QStringLiteral(" never framed by the window manager")};
    if (!SameSizeOnDisplay(shown.client, window->size()))
        return {QStringLiteral("%1 at %2 x %3, the program's %4 x %5 not yet on the display")
                    .arg(Describe(window))
                    .arg(shown.client.width())
                    .arg(shown.client.height())
                    .arg(window->width())
                    .arg(window->height())};
    QStringList faults;
    if (!shown.area.contains(shown.frame))
        faults << QStringLiteral("%1 at %2, outside %3")
                      .arg(Describe(window), Describe(shown.frame), Describe(shown.area));
    QRect around = shown.area;
    if (centre == Centre::Owner)
        around = FrameOnDesktop(window->parentWidget()->window()).frame;
    const QPoint offCentre = shown.frame.center() - around.center();
    if (centre != Centre::None && (std::abs(offCentre.x()) > 1 || std::abs(offCentre.y()) > 1))
        faults << QStringLiteral("%1 at %2, not centred on %3")
                      .arg(Describe(window), Describe(shown.frame), Describe(around));
    return faults;
}

// What the X server told of the frames since the test began.
FrameMapRecorder &FrameMaps()
{
    static FrameMapRecorder recorder;
    return recorder;
}

// A settled window that was drawn elsewhere first: mapped at another size,
// outside the work area, or further from its place than a frame's title
// (a manager frames a window after it is mapped, which may move it by that).
QStringList MapFaults(const QWidget *window)
{
    const DesktopFrame settled = FrameOnDesktop(window);
    const QList<QRect> sinceMapped = FrameMaps().sinceMapped(settled.window);
    if (sinceMapped.isEmpty())
        return {};
    const QRect mapped = sinceMapped.first();
    const int titleRoom = settled.frame.height() - window->height();
    const QPoint moved = settled.frame.topLeft() - mapped.topLeft();
    if (SameSizeOnDisplay(mapped.size(), settled.frame.size()) && settled.area.contains(mapped) &&
        moved.manhattanLength() <= titleRoom)
        return {};
    return {QStringLiteral("%1 drawn first at %2, then at %3")
                .arg(Describe(window), Describe(mapped), Describe(settled.frame))};
}

// What keeps a shown window from standing whole and centred once it has
// settled as the installer sees it: painted, the size changes its first
// paint asked for made, and framed by the window manager.
QStringList PlacementFaults(QWidget *window, Centre centre)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {Describe(window) + QStringLiteral(" never shown")};
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    if (QTest::qWaitFor([&] { return FaultsNow(window, centre).isEmpty(); }, SettleTimeoutMs))
        return {};
    return FaultsNow(window, centre);
}

// Closes a window as its close button does; a question on the way out is
// answered "no".
void CloseWindow(QWidget *window)
{
    MessageRecorder noQuestion;
    if (auto *monitoring = qobject_cast<TForm_Monitoring *>(window)) {
        monitoring->Quitter_MonitoringClick();
    } else if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
    // A form that keeps its own way out stops its modal run once hidden.
    if (window->isVisible())
        window->hide();
}

// Opens the walk's windows one over the other, checks each where it
// opened, and closes them from the last.
class WalkRunner {
public:
    QStringList faults;
    QStringList opened;

    void run(QWidget *from, Walk walk)
    {
        if (walk.isEmpty() || QTest::currentTestFailed())
            return;
        const Opening opening = walk.takeFirst();
        for (int time = 0; time < opening.times && !QTest::currentTestFailed(); ++time)
            open(from, opening, walk);
    }

private:
    void open(QWidget *from, const Opening &opening, const Walk &walk)
    {
        QWidget *const before = QApplication::activeModalWidget();
        bool caught = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&, before, walk] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == before || !modal->isVisible())
                return;
            watch.stop();
            caught = true;
            const QPointer<QWidget> shown = modal;
            opened << opening.name + QStringLiteral(": ") + Describe(modal);
            faults << PlacementFaults(modal, opening.centre) << MapFaults(modal);
            if (opening.then && shown) {
                opening.then(modal);
                faults << PlacementFaults(modal, opening.centre);
            }
            run(modal, walk);
            if (shown)
                CloseWindow(shown);
        });
        watch.start();
        opening.open(from);
        // A window the program shows without a modal run stays open here.
        if (!caught && !QTest::currentTestFailed())
            QTRY_VERIFY2_WITH_TIMEOUT(caught, qPrintable(opening.name + QStringLiteral(" opened no window")),
                                      SettleTimeoutMs);
        watch.stop();
    }
};

// The end of a read that names `count` values, spread over every heading of
// its box in turn, each named as the read names it; the values shown grow
// with `count`, so that the lines are of every width, some wrapped where the
// box wraps them and not at any width near it.
ReadResult EndOfReadNaming(int count)
{
    ReadResult result;
    result.written = {"Secteurs", "Entrées", "Lecteur Prox.", "Réseaux LAN/WAN"};
    for (int n = 0; n < count; ++n) {
        const QString record = QString(count % 37, u'M') + QStringLiteral("%1").arg(n % 99 + 1, 3, 10, QLatin1Char('0'));
        switch (n % 6) {
        case 0:
            result.values << ReadValue{ReadValue::Kind::Kept, "ENTREE.DBF", "ZS", record, "\x4d", "61", {}, "Entrées"};
            break;
        case 1:
            result.values << ReadValue{ReadValue::Kind::Changed, "SECTEUR.DBF", "TEMPO_ENT", record, "\x04", "-11",
                                       {}, "Secteurs"};
            break;
        case 2:
            result.values << ReadValue{ReadValue::Kind::NotKept, "ENTREE.DBF", "ZV", record, "\x74", {}, {}, "Entrées"};
            break;
        case 3:
            result.values << ReadValue{ReadValue::Kind::Refused, "PROX.DBF", "LIBRE", record, "\x31",
                                       {}, {}, "Lecteur Prox."};
            break;
        case 4:
            result.cut << QStringLiteral("Entrées, Descriptif (%1)").arg(record);
            break;
        case 5:
            result.refusedForSend << SendRefusal{SendRefusal::Kind::BadValue, "Secteurs", record, "NOM",
                                                 "AB\x05", 0, false, "SECTEUR.DBF"};
            break;
        }
    }
    return result;
}

// The top-level window of the X server that holds a point of the screen:
// the frame of the window shown there, over the others.
xcb_window_t WindowAt(QPoint point)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    const xcb_window_t root = Root(c);
    xcb_warp_pointer(c, XCB_WINDOW_NONE, root, 0, 0, 0, 0, int16_t(point.x()), int16_t(point.y()));
    const Owned<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr),
                                                   &std::free);
    return pointer ? pointer->child : xcb_window_t(XCB_WINDOW_NONE);
}

// The window manager's frame of a window: its ancestor that the root holds.
xcb_window_t FrameWindowOf(const QWidget *window)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    xcb_window_t top = xcb_window_t(window->winId());
    for (;;) {
        const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr), &std::free);
        if (!tree || tree->parent == tree->root)
            return top;
        top = tree->parent;
    }
}

// Where a widget stands on the screen: as the X server has its window on a
// display, which Qt learns of late; as Qt has it offscreen.
QRect PlaceOnScreen(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QPoint origin = window->geometry().topLeft();
    if (OnX11()) {
        using namespace desktop_frame_detail;
        xcb_connection_t *c = Connection();
        const Owned<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), Root(c), 0, 0), nullptr),
            &std::free);
        if (place)
            origin = QPoint(place->dst_x, place->dst_y);
    }
    return QRect(origin + widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// What keeps a box's button from a click: out of the work area, or under
// another window (on a desktop, the window there is the box's frame).
QStringList ButtonFaults(const QMessageBox *box)
{
    const QAbstractButton *button = box->buttons().value(0);
    if (!button || !button->isVisible())
        return {Describe(box) + QStringLiteral(" shows no button")};
    const QRect place = PlaceOnScreen(button);
    const QRect area = DesktopWorkArea();
    QStringList faults;
    if (!area.contains(place))
        faults << QStringLiteral("%1: its button at %2, outside %3").arg(Describe(box), Describe(place), Describe(area));
    else if (OnX11() && WindowAt(place.center()) != FrameWindowOf(box))
        faults << QStringLiteral("%1: its button at %2 under another window").arg(Describe(box), Describe(place));
    return faults;
}

} // namespace

Q_DECLARE_METATYPE(Walk)
Q_DECLARE_METATYPE(Centre)

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowOpensCentred();
    void everyWindowOpensWholeAndCentred_data();
    void everyWindowOpensWholeAndCentred();
    void findDialogStaysBesideTheHistory();
    void titlesShownWhole_data();
    void titlesShownWhole();
    void startUpBoxOpensCentred();
    void windowMovedByHandKeepsItsCentre();
    void endBoxesOfEveryLength();
    void windowMovedByHandKeepsItsPlaceWhenRestored();
    void windowGrownWhileDraggedComesInside_data();
    void windowGrownWhileDraggedComesInside();
    void windowResizedAsItIsFramed_data();
    void windowResizedAsItIsFramed();

private:
    // The main window over the open site, shown.
    void openMainWindow();

    QTemporaryDir m_settings;
    std::optional<ProgramGlobalsGuard> m_globals;
    std::optional<QTemporaryDir> m_root;
    std::optional<TSDIAppForm> m_mainWindow;
};

void TestWindowPlacement::initTestCase()
{
    QVERIFY(m_settings.isValid());
    FrameMaps(); // from the first window on
    if (OnX11()) {
        // The desktop as the installer's: a panel keeps room for itself.
        const QRect area = DesktopWorkArea();
        QVERIFY2(!area.isEmpty() && area.height() < QGuiApplication::primaryScreen()->geometry().height(),
                 "no panel on the display");
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    // A user password, which the main window asks for: stored once, as its
    // digest costs a tenth of a second and no window changes it.
    StoreUserPassword(QStringLiteral("SECRET"));
    Site_Bd = new TSite_Bd(this);
}

void TestWindowPlacement::init()
{
    m_globals.emplace();
    m_root.emplace();
    // The site password makes the connection ask for it.
    SiteFixture site = LargestSite(QStringLiteral("7441"), {{QStringLiteral("MOT_PASSE"), QStringLiteral("1234")}});
    site.code = SiteCodeOpened;
    CopyFixtureDataRoot(m_root->path(), {site});
    AppDir = m_root->path() + QLatin1Char('/');
    // Local network as the PC's link and the site's connection: the
    // monitoring and the network buttons of the session forms need it.
    SetColumn(SitesFolder(), QStringLiteral("INI.DBF"), QStringLiteral("COM"), QStringLiteral("LAN"));
}

void TestWindowPlacement::cleanup()
{
    m_mainWindow.reset();
    m_root.reset();
    m_globals.reset();
}

void TestWindowPlacement::openMainWindow()
{
    m_mainWindow.emplace();
    TSDIAppForm &w = *m_mainWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.UnlockSiteMenu();
    const QString version = VersionList(VersionListKey(QStringLiteral("7441"))).first();
    w.ApplyOpenedSite(OpenedSite{SiteCodeOpened, SiteFolder(SiteCodeOpened), QStringLiteral("Banque"),
                                 version, ModelCodeFromRefCent(QStringLiteral("7441"))});
}

void TestWindowPlacement::mainWindowOpensCentred()
{
    openMainWindow();
    QCOMPARE(PlacementFaults(&*m_mainWindow, Centre::Screen), QStringList());
}

void TestWindowPlacement::everyWindowOpensWholeAndCentred_data()
{
    QTest::addColumn<Walk>("walk");

    const auto row = [](const char *name, const Walk &walk) { QTest::newRow(name) << walk; };

    // The user's menu and the site's.
    row("user password", {Handler("Mot de passe", &TSDIAppForm::Menu_MotdepasseClick)});
    row("new user password", {Handler("Changer le mot de passe", &TSDIAppForm::Menu_modif_passeClick)});
    row("new site", {Handler("Nouveau", &TSDIAppForm::Menu_Site_NouveauClick)});
    row("new site, relay extensions",
        {Handler("Nouveau", &TSDIAppForm::Menu_Site_NouveauClick), Click("ButtonExtensionSorties")});
    row("open a site", {Handler("Ouvrir", &TSDIAppForm::Menu_Site_OuvrirClick)});
    row("site record", {Command("Menu_Site_Modifier")});
    row("site record, relay extensions", {Command("Menu_Site_Modifier"), Click("ButtonExtensionSorties")});
    row("site deletion: the question", {Command("Menu_Site_Supprimer")});
    row("remote call", {Command("Menu_Site_Appeler")});
    row("export: the file chooser", {Command("Menu_Site_Exporter")});
    row("import: the file chooser", {Handler("Importer", &TSDIAppForm::Menu_Site_ImporterClick)});
    row("import: the name is in use", {{QStringLiteral("Importer"), [](QWidget *) {
                                           // The open site's own backup, chosen in the file chooser.
                                           const QString backup = QDir(AppDir).filePath(QStringLiteral("Copie.dbf"));
                                           ExportOpenSite(backup);
                                           ImportSite(backup);
                                       }}});

    // Printing.
    row("print chooser", {Command("Menu_Site_Imprimer")});
    row("print chooser, preview", {Command("Menu_Site_Imprimer"), Preview(QStringLiteral("Entrées"))});
    row("print chooser, transmitter", {Command("Menu_Site_Imprimer"), Preview(QStringLiteral("Transmetteur"))});
    row("print chooser, transmitter, preview",
        {Command("Menu_Site_Imprimer"), Preview(QStringLiteral("Transmetteur")), Click("Button_centrale")});

    // The editors, and what they open.
    for (const char *editor :
         {"Menu_Parametrage_Secteurs", "Menu_Parametrage_Code", "Menu_Parametrage_Familles",
          "Menu_Parametrage_MESautomatique", "Menu_Parametrage_Entrees", "Menu_Parametrage_Sorties",
          "Menu_Parametrage_Claviers", "Menu_Parametrage_Parametre", "Menu_Parametrage_Transmetteur",
          "Menu_Parametrage_Imprimante", "Menu_Parametrage_Belcastrone", "Menu_Parametrage_Sarbonel",
          "Menu_Parametrage_Prox", "Menu_Parametrage_Video", "Menu_Parametrage_Reseaux", "Menu_Parametrage_Automate",
          "Menu_Parametrage_Horloge"})
        row(editor, {Command(editor)});
    row("Menu_Parametrage_Badge", {Command("Menu_Parametrage_Badge", Centre::Owner)});
    row("transmitter, destination chooser", {Command("Menu_Parametrage_Transmetteur"), Click("BitBtn_Recopie")});
    row("transmitter, a refused value", {Command("Menu_Parametrage_Transmetteur"), {QStringLiteral("Fermer"), [](QWidget *shown) {
                                             auto *start = shown->findChild<QLineEdit *>(QStringLiteral("DBEdit_TcHeureDebut"));
                                             const QString stored = start->text();
                                             start->setText(QStringLiteral("25h00"));
                                             start->setModified(true); // as typed
                                             shown->findChild<QAbstractButton *>(QStringLiteral("CancelBtn"))->click();
                                             start->setText(stored);
                                         }}});
    row("transmitter, factory reset: the question",
        {Command("Menu_Parametrage_Transmetteur"), Click("BitBtn_RazUsine1")});

    // Transfers, read-outs and supervision.
    for (const char *command :
         {"Menu_Transfert_COM", "Menu_Transfert_Modem", "Menu_Transfert_PCCentrale", "Menu_Transfert_CentralePC",
          "Menu_Transfert_HistoriquePC", "Menu_Transfert_ControleurenregPC", "Menu_Transfert_Emul_Clavier"})
        row(command, {Command(command)});
    row("sending, site password", {Command("Menu_Transfert_PCCentrale"), {QStringLiteral("Connexion"), [](QWidget *shown) {
                                       shown->findChild<QAbstractButton *>(QStringLiteral("IncAllBtn"))->click();
                                       shown->findChild<QAbstractButton *>(QStringLiteral("Button_connect"))->click();
                                   }}});
    row("reading, site password", {Command("Menu_Transfert_CentralePC"), Click("Button_connect")});
    row("sending, network settings", {Command("Menu_Transfert_PCCentrale"), Click("SpeedButton_IP")});
    row("sending, network settings, encryption",
        {Command("Menu_Transfert_PCCentrale"), Click("SpeedButton_IP"), Click("BitBtn_Encryptag")});
    row("reading, network settings", {Command("Menu_Transfert_CentralePC"), Click("SpeedButton_IP")});
    const Opening printedHistory{QStringLiteral("Imprimer"), [](QWidget *shown) {
                                     // The history read before, opened.
                                     QFile log(QDir(SiteDir).filePath(QStringLiteral("HISTO.TXT")));
                                     QVERIFY(log.open(QIODevice::WriteOnly));
                                     log.write("01/12/2025 08:00 MES S1\r\n");
                                     log.close();
                                     shown->findChild<QAction *>(QStringLiteral("Ouvrir"))->trigger();
                                     shown->findChild<QAction *>(QStringLiteral("Imprimer"))->trigger();
                                 }};
    row("history, printed", {Command("Menu_Transfert_HistoriquePC"), printedHistory});
    row("sending, network settings, address service",
        {Command("Menu_Transfert_PCCentrale"), {QStringLiteral("SpeedButton_IP"), [](QWidget *shown) {
                                                    // A public network reached through the address service.
                                                    SetColumn(SiteDir, QStringLiteral("ADR_IP.DBF"),
                                                              QStringLiteral("CONNEXION"), QStringLiteral("W"));
                                                    SetColumn(SiteDir, QStringLiteral("ADR_IP.DBF"),
                                                              QStringLiteral("IP_DYNAMIQ"), QStringLiteral("O"));
                                                    shown->findChild<QAbstractButton *>(QStringLiteral("SpeedButton_IP"))
                                                        ->click();
                                                }},
         Click("BitBtn_Wan_Dynam")});
    // The end box of a whole read cut short, which names every block.
    const auto readCutShort = [](ReadOutcome outcome) -> Opening {
        return {QStringLiteral("Connexion"), [outcome](QWidget *shown) {
                    auto *form = qobject_cast<TForm_Cent_PC *>(shown);
                    QVERIFY(form);
                    ReadResult result;
                    result.outcome = outcome;
                    result.block = QStringLiteral("Transmetteur");
                    result.written = {"Secteurs", "Codes",   "Familles", "M.E.S automatique",
                                      "Entrées",  "Sorties", "Claviers", "Paramétres"};
                    result.unread = {"Transmetteur",  "Imprimante",  "Belcastrone",     "Interface GSM", "Badges",
                                     "Lecteur Prox.", "Zones vidéo", "Réseaux LAN/WAN", "Automate",      "Horloges"};
                    emit form->sequencer().finished(result);
                }};
    };
    row("reading, link lost: the box", {Command("Menu_Transfert_CentralePC"), readCutShort(ReadOutcome::LinkLost)});
    row("reading, Stop: the box", {Command("Menu_Transfert_CentralePC"), readCutShort(ReadOutcome::Stopped)});
    row("keypad, network settings", {Command("Menu_Transfert_Emul_Clavier"), Click("SpeedButton_IP")});

    const Opening monitoring = Handler("Monitoring", &TSDIAppForm::Menu_Transfert_MonitoringClick);
    row("monitoring", {monitoring});
    row("monitoring, inputs", {monitoring, Call("Entrées", &TForm_Monitoring::SpeedButton_EntreesClick)});
    row("monitoring, modules", {monitoring, Call("Modules", &TForm_Monitoring::SpeedButton_ModulesClick)});
    // The inputs and outputs displays at their largest: every module there.
    Opening everyInputModule = Call("Entrées", &TForm_Monitoring::SpeedButton_EntreesClick);
    everyInputModule.then = [](QWidget *shown) {
        InputDisplay &display = qobject_cast<TForm_EXM *>(shown)->display();
        display.OnReply("0\xd0" + QByteArray(1, char(0x12)) + "307xxx");
        display.OnReply("0\xcc" "p" + QByteArray(BusPositions, 'O'));
    };
    row("monitoring, inputs, every module", {monitoring, everyInputModule});
    Opening everyOutputModule = Call("Sorties", &TForm_Monitoring::SpeedButton_SortiesClick);
    everyOutputModule.then = [](QWidget *shown) {
        // Each with its relay card.
        qobject_cast<TForm_Cde_Sorties *>(shown)->display().OnReply("0\xcd" "a" +
                                                                      QByteArray(BusPositions, char(0x12)));
    };
    row("monitoring, outputs, every module", {monitoring, everyOutputModule});
    row("monitoring, sectors", {monitoring, Call("Secteurs", &TForm_Monitoring::SpeedButton_Cde_SecteurClick)});
    row("monitoring, outputs", {monitoring, Call("Sorties", &TForm_Monitoring::SpeedButton_SortiesClick)});
    row("monitoring, network settings", {monitoring, Click("SpeedButton_IP")});
    row("monitoring, network settings, 10 times", {monitoring, Times(10, Click("SpeedButton_IP"))});
    row("monitoring, font", {monitoring, {QStringLiteral("Taille caractéres"), [](QWidget *shown) {
                                              static_cast<TForm_Monitoring *>(shown)->Taillecaractres1->trigger();
                                          }}});

    // Help.
    row("compatibility", {Command("Menu_Help_Compatible")});
    row("about", {Command("Menu_Help_About")});
}

void TestWindowPlacement::everyWindowOpensWholeAndCentred()
{
    QFETCH(Walk, walk);
    openMainWindow();
    WalkRunner runner;
    runner.run(&*m_mainWindow, walk);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(runner.opened.size(), WindowsOpened(walk));
    QVERIFY2(runner.faults.isEmpty(), qPrintable(runner.faults.join(QLatin1Char('\n'))));
}

// The monitoring's find dialog opens beside the history it searches, whole
// on the screen.
void TestWindowPlacement::findDialogStaysBesideTheHistory()
{
    openMainWindow();
    QStringList faults;
    bool found = false;
    QTimer::singleShot(0, &*m_mainWindow, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto *monitoring = qobject_cast<TForm_Monitoring *>(QApplication::activeModalWidget());
        QVERIFY(monitoring);
        QVERIFY(QTest::qWaitForWindowExposed(monitoring));
        monitoring->Rechercher_historique->trigger();
        found = monitoring->FindDialog_Monitoring->isVisible();
        faults = PlacementFaults(monitoring->FindDialog_Monitoring, Centre::None);
        monitoring->FindDialog_Monitoring->close();
        CloseWindow(monitoring);
    });
    m_mainWindow->Menu_Transfert_MonitoringClick();
    QVERIFY(found);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The room a window manager's title bar takes beside the title, as xfwm4's
// default theme draws it, the wider of the two managers' (openbox writes a
// smaller face, with fewer buttons): the frame's top corners (8 pixels
// each), the menu button (22), four buttons on the right (stick, hide,
// maximise, close: 21 each), the spaces between the buttons and beside the
// title (2 each, 5 of them) and the title's two ends (4 each).
constexpr int TitleBarFurniture = 2 * 8 + 22 + 4 * 21 + 5 * 2 + 2 * 4;

// Windows whose title is long beside what they hold show it whole, under
// either window manager: the frame is as wide as the title written in
// xfwm4's face (bold "Sans" at 9 points) and the bar's buttons and ends.
void TestWindowPlacement::titlesShownWhole_data()
{
    QTest::addColumn<Walk>("walk");
    QTest::addColumn<QString>("title");
    QTest::newRow("PC link choice") << Walk{Command("Menu_Transfert_COM")}
                                    << QStringLiteral("Choix d'un port de communication.");
    QTest::newRow("destination chooser")
        << Walk{Command("Menu_Parametrage_Transmetteur"), Click("BitBtn_Recopie")}
        << QStringLiteral("Choix d'un destinataire");
}

void TestWindowPlacement::titlesShownWhole()
{
    QFETCH(Walk, walk);
    QFETCH(QString, title);
    openMainWindow();
    QString shownTitle;
    int frameWidth = 0;
    walk.last().then = [&](QWidget *shown) {
        shownTitle = shown->windowTitle();
        frameWidth = FrameOnDesktop(shown).frame.width();
    };
    WalkRunner runner;
    runner.run(&*m_mainWindow, walk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(runner.faults.isEmpty(), qPrintable(runner.faults.join(QLatin1Char('\n'))));
    QCOMPARE(shownTitle, title);
    QFont face(QStringLiteral("Sans"));
    face.setPointSize(9);
    face.setBold(true);
    const int needed = QFontMetrics(face).horizontalAdvance(title) + TitleBarFurniture;
    QVERIFY2(frameWidth >= needed, qPrintable(QStringLiteral("%1 pixels wide, its title needs %2").arg(frameWidth).arg(needed)));
}

// A box the start-up shows before the main window, over no window: the
// sites' template cannot be copied.
void TestWindowPlacement::startUpBoxOpensCentred()
{
    const QTemporaryDir folders;
    QVERIFY(folders.isValid());
    const QDir root(folders.path());
    QVERIFY(root.mkpath(QStringLiteral("program")) && root.mkpath(QStringLiteral("template/modele")));
    QVERIFY(
        QFile::link(root.filePath(QStringLiteral("program")), root.filePath(QStringLiteral("template/modele/lien"))));
    WalkRunner runner;
    runner.run(nullptr, {{QStringLiteral("start-up"), [&](QWidget *) {
                              try {
                                  ResolveDataRoot(root.filePath(QStringLiteral("program")),
                                                  root.filePath(QStringLiteral("user")),
                                                  root.filePath(QStringLiteral("template")));
                              } catch (...) {
                                  ui::ReportCurrentException();
                              }
                          }}});
    QCOMPARE(runner.opened.size(), 1);
    QVERIFY2(runner.faults.isEmpty(), qPrintable(runner.faults.join(QLatin1Char('\n'))));
}

// A window the installer has moved keeps its centre when the program
// resizes it, inside the work area, however late the window manager tells.
void TestWindowPlacement::windowMovedByHandKeepsItsCentre()
{
    if (!OnX11())
        QSKIP("moved by hand under a window manager only");
    QDialog dialog;
    dialog.setFixedSize(300, 200);
    dialog.show();
    QCOMPARE(PlacementFaults(&dialog, Centre::Screen), QStringList());
    const QPoint corner(100, 80);
    MoveByHand(&dialog, corner);
    QTRY_COMPARE_WITH_TIMEOUT(FrameOnDesktop(&dialog).frame.topLeft(), corner, SettleTimeoutMs);
    // Some time later, the program has heard of it.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.frameGeometry().topLeft(), corner, SettleTimeoutMs);
    const QSize frame = FrameOnDesktop(&dialog).frame.size();
    dialog.setFixedSize(400, 260);
    // Its centre kept: 50 and 30 pixels up and left.
    QTRY_COMPARE_WITH_TIMEOUT(FrameOnDesktop(&dialog).frame, QRect(QPoint(50, 50), frame + QSize(100, 60)),
                              SettleTimeoutMs);
}

// The end box of a read, on the reading form, from a few lines to several
// hundred values: each line more around where the box starts to scroll,
// every few lines elsewhere. Each box stands whole inside the work area,
// frame included, centred, its button where a click reaches it.
void TestWindowPlacement::endBoxesOfEveryLength()
{
    QList<int> counts;
    for (int count = 0; count <= 80; count += count < 12 || count >= 56 ? 4 : 1)
        counts << count;
    counts << 100 << 300 << 600;
    openMainWindow();
    QStringList faults;
    int boxes = 0;
    bool scrolled = false;
    QTimer::singleShot(0, &*m_mainWindow, [&] {
        TForm_Cent_PC *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<TForm_Cent_PC *>(QApplication::activeModalWidget())),
                                 SettleTimeoutMs);
        // The box stands over the form the installer has before him.
        QVERIFY(QTest::qWaitForWindowActive(form, SettleTimeoutMs));
        for (const int count : counts) {
            QTimer watch;
            watch.setInterval(10);
            QObject::connect(&watch, &QTimer::timeout, &watch, [&, count] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                watch.stop();
                ++boxes;
                QStringList boxFaults = PlacementFaults(box, Centre::Screen);
                // A window manager raises a window in its own time.
                if (!QTest::qWaitFor([box] { return ButtonFaults(box).isEmpty(); }, SettleTimeoutMs))
                    boxFaults << ButtonFaults(box);
                for (const QString &fault : std::as_const(boxFaults))
                    faults << QStringLiteral("%1 values: %2").arg(count).arg(fault);
                scrolled = scrolled || box->findChild<QWidget *>(QStringLiteral("ScrollBox_texte"));
                QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
            });
            watch.start();
            emit form->sequencer().finished(EndOfReadNaming(count));
        }
        CloseWindow(form);
    });
    m_mainWindow->findChild<QAction *>(QStringLiteral("Menu_Transfert_CentralePC"))->trigger();
    QCOMPARE(boxes, counts.size());
    QVERIFY(scrolled);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A window the installer has moved and then minimised shows again where it
// was, and the program's next resize keeps its centre there.
void TestWindowPlacement::windowMovedByHandKeepsItsPlaceWhenRestored()
{
    if (!OnX11())
        QSKIP("minimised under a window manager only");
    QWidget window;
    window.setFixedSize(300, 200);
    window.show();
    QCOMPARE(PlacementFaults(&window, Centre::Screen), QStringList());
    const QPoint corner(100, 80);
    MoveByHand(&window, corner);
    QTRY_COMPARE_WITH_TIMEOUT(FrameOnDesktop(&window).frame.topLeft(), corner, SettleTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), corner, SettleTimeoutMs);
    MinimiseByHand(&window);
    QTRY_VERIFY_WITH_TIMEOUT(window.isMinimized(), SettleTimeoutMs);
    RestoreByHand(&window);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized() && window.windowHandle()->isExposed(), SettleTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(FrameOnDesktop(&window).frame.topLeft(), corner, SettleTimeoutMs);
    // What the restoring made the program do has reached the window manager
    // before the resize that follows: the centre kept is the installer's.
    const QSize frame = FrameOnDesktop(&window).frame.size();
    window.setFixedSize(400, 260);
    QTRY_COMPARE_WITH_TIMEOUT(FrameOnDesktop(&window).frame, QRect(QPoint(50, 50), frame + QSize(100, 60)),
                              SettleTimeoutMs);
}

// The size a window was last painted at.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    ~PaintRecorder() override { m_window->removeEventFilter(this); }

    QSize size;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            size = m_window->size();
        return false;
    }

private:
    QWidget *m_window;
};

// Drags a shown window by the middle of its title bar as a hand does, in
// steps, its frame's bottom ending near the work area's; then `grow` makes
// the program enlarge it, the frame's new size is waited for on the display,
// the hand moves on a little or not, and lets go. The window manager keeps
// the window under the mouse until then, whatever the program asks.
void DragWhileGrowing(QWidget *window, const std::function<void()> &grow, bool movedAfterGrowing)
{
    const DesktopFrame before = FrameOnDesktop(window);
    const QPoint grip(before.frame.center().x(), before.frame.top() + window->windowHandle()->frameMargins().top() / 2);
    const int down = before.area.bottom() - before.frame.bottom() - 20;
    FakePointer(grip);
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), grip, SettleTimeoutMs);
    FakeLeftButton(true);
    // The hand lets go however the drag ends.
    const std::unique_ptr<void, void (*)(void *)> letGo(window, [](void *) { FakeLeftButton(false); });
    // A manager may take the motions queued before it began the drag as
    // one: the hand goes on moving until the frame follows it.
    const auto dragTo = [&](int frameTop) {
        int nudge = 0;
        return QTest::qWaitFor(
            [&] {
                nudge = 1 - nudge;
                FakePointer(grip + QPoint(0, frameTop - before.frame.top() + nudge));
                return std::abs(FrameOnDesktop(window).frame.top() - frameTop - nudge) <= 1;
            },
            SettleTimeoutMs);
    };
    QVERIFY2(dragTo(before.frame.top() + down), "the window manager began no drag");
    const QSize clientBefore = window->size();
    PaintRecorder painted(window);
    grow();
    QVERIFY(window->height() > clientBefore.height());
    const QSize grownFrame = window->size() + before.frame.size() - clientBefore;
    QTRY_COMPARE_WITH_TIMEOUT(FrameOnDesktop(window).frame.size(), grownFrame, SettleTimeoutMs);
    // The hand holds on until the display has been drawn at its new size, as
    // the installer sees it grow before dropping it.
    QTRY_COMPARE_WITH_TIMEOUT(painted.size, window->size(), SettleTimeoutMs);
    if (movedAfterGrowing)
        QVERIFY(dragTo(before.frame.top() + down + 2));
}

// A window that the program enlarges while the installer drags it (the
// modules' display grows and is centred again as modules report) comes
// whole inside the work area once the drag ends, though the window manager
// kept it under the mouse meanwhile, whether or not it tells where the drop
// left it: dropped after a last motion, or where it grew.
void TestWindowPlacement::windowGrownWhileDraggedComesInside_data()
{
    QTest::addColumn<bool>("movedAfterGrowing");
    QTest::newRow("moved after it grew") << true;
    QTest::newRow("dropped where it grew") << false;
}

void TestWindowPlacement::windowGrownWhileDraggedComesInside()
{
    if (!OnX11())
        QSKIP("dragged under a window manager only");
    QFETCH(bool, movedAfterGrowing);
    QDialog display;
    display.setFixedSize(400, 200);
    display.show();
    QCOMPARE(PlacementFaults(&display, Centre::Screen), QStringList());
    DragWhileGrowing(
        &display,
        [&] {
            display.setFixedSize(400, 500);
            ui::CentreWindow(&display);
        },
        movedAfterGrowing);
    if (!QTest::currentTestFailed())
        QCOMPARE(PlacementFaults(&display, Centre::None), QStringList());
}

namespace {

// The window manager of the desktop, stopped until released: as on a busy
// machine, it then does nothing of what it is asked meanwhile (X11 only; the
// desktop's script names its process). Stopped while it holds the X server
// to itself, it would hold the program's requests too: it goes on in any
// case once a window has had its time to settle.
class HeldWindowManager {
public:
    HeldWindowManager()
    {
        const auto process = pid_t(qEnvironmentVariableIntValue("VARNELIS_TEST_WM_PID"));
        if (process <= 0 || ::kill(process, SIGSTOP) != 0)
            return;
        m_holder = std::jthread([process](std::stop_token released) {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait_for(lock, released, std::chrono::milliseconds(SettleTimeoutMs), [] { return false; });
            ::kill(process, SIGCONT);
        });
    }

    bool held() const { return m_holder.joinable(); }
    void release()
    {
        if (m_holder.joinable()) {
            m_holder.request_stop();
            m_holder.join();
        }
    }

private:
    std::jthread m_holder; // lets the manager go on when it ends
};

// Whether the window manager has framed a window and mapped it, as the X
// server has it now.
bool FramedAndMapped(const QWidget *window)
{
    using namespace desktop_frame_detail;
    xcb_connection_t *c = Connection();
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && FrameOnDesktop(window).framed;
}

// Once the program has asked the window system to show the first window of
// a kind, holds the program's thread, as a busy machine does, until the
// window manager has framed and mapped it; then stops the manager and runs
// `then` on the window: the program reads of the framing only afterwards,
// late, when it has asked for more.
class BusyWhileFramed : public QObject {
public:
    BusyWhileFramed(const QMetaObject &kind, std::function<void(QWidget *)> then)
        : m_kind(kind)
        , m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

    bool framed = false;
    std::optional<HeldWindowManager> manager;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent once the window has been asked for.
        if (manager || event->type() != QEvent::ShowToParent || !watched->metaObject()->inherits(&m_kind))
            return false;
        auto *window = static_cast<QWidget *>(watched);
        QElapsedTimer waited;
        waited.start();
        while (!(framed = FramedAndMapped(window)) && waited.elapsed() < SettleTimeoutMs)
            QThread::yieldCurrentThread();
        manager.emplace();
        m_then(window);
        return false;
    }

private:
    const QMetaObject &m_kind;
    std::function<void(QWidget *)> m_then;
};

} // namespace

// A window the program resizes just after it has shown it (a form that
// sets itself up), on a busy machine: the window manager has framed and
// mapped it at its first size before the program hears of it, and tells of
// that size only after the program has asked for the next. The window
// stands at the size asked last, centred at it.
void TestWindowPlacement::windowResizedAsItIsFramed_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("last");
    QTest::newRow("grown") << QSize(300, 200) << QSize(420, 330);
    QTest::newRow("shrunk") << QSize(420, 330) << QSize(300, 200);
}

void TestWindowPlacement::windowResizedAsItIsFramed()
{
    if (!OnX11())
        QSKIP("framed by a window manager only");
    QFETCH(QSize, first);
    QFETCH(QSize, last);
    openMainWindow();
    QDialog dialog(&*m_mainWindow);
    dialog.resize(first);
    BusyWhileFramed busy(QDialog::staticMetaObject, [&](QWidget *) { dialog.resize(last); });
    dialog.show();
    QVERIFY(busy.framed);
    QVERIFY2(busy.manager && busy.manager->held(), "no window manager to hold");
    // The program reads of the framing while the manager, held, has done
    // nothing of the resize yet.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, SettleTimeoutMs));
    busy.manager->release();
    const QStringList faults = PlacementFaults(&dialog, Centre::Screen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(dialog.size(), last);
}

int main(int argc, char *argv[])
{
    const QString asked = qEnvironmentVariable("VARNELIS_TEST_SCREEN", QStringLiteral("1024x768"));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(asked);
    QTemporaryDir configuration;
    // A display has the screen it has.
    const bool offscreen = qgetenv("QT_QPA_PLATFORM") == "offscreen";
    if (offscreen && (!size.hasMatch() || !UseOffscreenScreen(configuration, QSize(size.captured(1).toInt(),
                                                                                   size.captured(2).toInt())))) {
        qCritical("VARNELIS_TEST_SCREEN: no screen of %s", qPrintable(asked));
        return 1;
    }
    ui::Application app(argc, argv);
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_placement.moc"
