// Every window of the program as the keyboard and a reader of the screen
// know it: each is opened the way the installer opens it (a command of the
// main window, then the buttons of the forms it opens), over the largest
// site of the model with the most controls; there every control has a name
// of its own, and Return in any of its fields leaves the window open.
#include "app/sdi_app_form.h"
#include "app/user_password.h"
#include "platform/ui/application.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/spin_button.h"
#include "site/data_root.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "supervision/form_monitoring.h"
#include "support/control_names.h"
#include "support/fixture_data_root.h"
#include "support/gui_test_main.h"
#include "support/largest_site.h"
#include "support/message_recorder.h"
#include "support/program_globals.h"
#include "support/table_column.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

const QString SiteCodeOpened = QStringLiteral("00000001");

// A window opens in its own time, more so on a busy machine.
constexpr int OpenTimeoutMs = 20000;

// One window of a walk: what opens it from the window shown before (the
// main window first).
struct Opening {
    QString name;
    std::function<void(QWidget *)> open;
};

using Walk = QList<Opening>;

Opening Command(const QString &action)
{
    return {action, [action](QWidget *shown) {
                QAction *command = shown->findChild<QAction *>(action);
                QVERIFY2(command && command->isEnabled(), qPrintable(action));
                command->trigger();
            }};
}

// A menu handler of the main window, for the commands its state disables
// while a site is open or no password is set.
Opening Handler(const QString &name, void (TSDIAppForm::*handler)())
{
    return {name, [handler](QWidget *shown) { (static_cast<TSDIAppForm *>(shown)->*handler)(); }};
}

Opening Click(const QString &button)
{
    return {button, [button](QWidget *shown) {
                auto *pressed = shown->findChild<QAbstractButton *>(button);
                QVERIFY2(pressed && pressed->isEnabled(), qPrintable(button));
                pressed->click();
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

QString Describe(const QWidget *window)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
}

QString Describe(const QWidget *window, const QWidget *control)
{
    return QStringLiteral("%1: %2 %3")
        .arg(Describe(window), QString::fromLatin1(control->metaObject()->className()), control->objectName());
}

// Closes a window as its close button does; a question on the way out is
// answered "no".
void CloseWindow(QWidget *window)
{
    MessageRecorder noQuestion;
    if (auto *monitoring = qobject_cast<TForm_Monitoring *>(window))
        monitoring->Quitter_MonitoringClick();
    else if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
    if (window->isVisible())
        window->hide();
}

// The controls without a name, and those a reader names as another one the
// installer must tell it from: a button as any other button of the window,
// a group as the group around it, any other control as one of its kind
// beside it.
QStringList NameFaults(QWidget *window)
{
    const QList<SpokenControl> spoken = SpokenControls(*window);
    const auto isButton = [](const QWidget *w) {
        return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
    };
    QStringList faults;
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        const SpokenControl &one = spoken[i];
        if (one.name.trimmed().isEmpty()) {
            faults << Describe(window, one.control) + QStringLiteral(" has no name");
            continue;
        }
        for (qsizetype j = 0; j < i; ++j) {
            const SpokenControl &other = spoken[j];
            const bool groupInGroup = qobject_cast<const QGroupBox *>(one.control) &&
                                      qobject_cast<const QGroupBox *>(other.control) &&
                                      other.control->isAncestorOf(one.control);
            const bool mustDiffer =
                (isButton(one.control) && isButton(other.control)) || groupInGroup ||
                (one.control->parentWidget() == other.control->parentWidget() && one.role == other.role);
            if (mustDiffer && one.name == other.name)
                faults << QStringLiteral("%1 named \"%2\" as %3")
                              .arg(Describe(window, one.control), one.name, other.control->objectName());
        }
    }
    return faults;
}

// The control a row names: by its object name, followed for the arrows of a
// spin button by ":up" or ":down", for a navigator's buttons by the button.
QWidget *ControlAt(QWidget *window, const QString &path)
{
    const QString name = path.section(QLatin1Char(':'), 0, 0);
    const QString part = path.section(QLatin1Char(':'), 1);
    auto *control = window->findChild<QWidget *>(name);
    if (part.isEmpty() || !control)
        return control;
    if (auto *spin = qobject_cast<ui::SpinButton *>(control))
        return part == QLatin1String("up") ? spin->upButton() : spin->downButton();
    if (auto *navigator = qobject_cast<ui::DbNavigator *>(control)) {
        const QStringList buttons{"First", "Prior", "Next", "Last"};
        return navigator->button(ui::DbNavigator::Button(buttons.indexOf(part)));
    }
    return nullptr;
}

// A field of a window: where the installer types or chooses a value.
QList<QWidget *> Fields(QWidget *window)
{
    QList<QWidget *> fields;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const bool field = qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
                           qobject_cast<QComboBox *>(widget);
        if (field && IsOwnControl(widget) && widget->isVisibleTo(window) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::ClickFocus))
            fields << widget;
    }
    return fields;
}

// The field in which Return closed the window, if any. A box or window
// that Return opens is closed again.
QStringList ReturnFaults(QWidget *window)
{
    const QPointer<QWidget> shown = window;
    for (QWidget *field : Fields(window)) {
        field->setFocus();
        // Another window opened meanwhile (a question, a session's password)
        // is closed as it opens.
        QTimer other;
        other.setInterval(10);
        QObject::connect(&other, &QTimer::timeout, &other, [&shown] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != shown && modal->isVisible())
                CloseWindow(modal);
        });
        other.start();
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        other.stop();
        if (!shown || !shown->isVisible())
            return {Describe(window, field) + QStringLiteral(": Return closed the window")};
    }
    return {};
}

// Opens the walk's windows one over the other, checks the last one, and
// closes them from the last.
class WalkRunner {
public:
    using Check = std::function<QStringList(QWidget *window)>;

    explicit WalkRunner(Check check)
        : m_check(std::move(check))
    {
    }

    QStringList faults;
    int opened = 0;

    void run(QWidget *from, Walk walk)
    {
        if (walk.isEmpty() || QTest::currentTestFailed())
            return;
        const Opening opening = walk.takeFirst();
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
            ++opened;
            const QPointer<QWidget> shown = modal;
            if (!QTest::qWaitForWindowExposed(modal)) {
                faults << Describe(modal) + QStringLiteral(" never shown");
            } else if (walk.isEmpty()) {
                faults << m_check(modal);
            } else {
                run(modal, walk);
            }
            if (shown)
                CloseWindow(shown);
        });
        watch.start();
        opening.open(from);
        if (!caught && !QTest::currentTestFailed())
            QTRY_VERIFY2_WITH_TIMEOUT(caught, qPrintable(opening.name + QStringLiteral(" opened no window")),
                                      OpenTimeoutMs);
        watch.stop();
    }

private:
    Check m_check;
};

} // namespace

Q_DECLARE_METATYPE(Walk)

class TestWindowControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlIsNamed_data() { windows(true); }
    void everyControlIsNamed();
    void controlsAreNamedAsTheInstallerSeesThem_data();
    void controlsAreNamedAsTheInstallerSeesThem();
    // A password prompt's one field is its answer: Return there answers it.
    void returnInAFieldLeavesTheWindowOpen_data() { windows(false); }
    void returnInAFieldLeavesTheWindowOpen();

private:
    void windows(bool withPasswordPrompts);
    // The main window over the open site, shown.
    void openMainWindow();
    void walk(const WalkRunner::Check &check);

    QTemporaryDir m_settings;
    std::optional<ProgramGlobalsGuard> m_globals;
    std::optional<QTemporaryDir> m_root;
    std::optional<TSDIAppForm> m_mainWindow;
};

void TestWindowControls::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    StoreUserPassword(QStringLiteral("SECRET"));
    Site_Bd = new TSite_Bd(this);
}

void TestWindowControls::init()
{
    m_globals.emplace();
    m_root.emplace();
    // The site password makes the connection ask for it.
    SiteFixture site = LargestSite(QStringLiteral("7441"), {{QStringLiteral("MOT_PASSE"), QStringLiteral("1234")}});
    site.code = SiteCodeOpened;
    CopyFixtureDataRoot(m_root->path(), {site});
    AppDir = m_root->path() + QLatin1Char('/');
    // Local network as the PC's link and the site's connection.
    SetColumn(SitesFolder(), QStringLiteral("INI.DBF"), QStringLiteral("COM"), QStringLiteral("LAN"));
}

void TestWindowControls::cleanup()
{
    m_mainWindow.reset();
    m_root.reset();
    m_globals.reset();
}

void TestWindowControls::openMainWindow()
{
    m_mainWindow.emplace();
    TSDIAppForm &w = *m_mainWindow;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.UnlockSiteMenu();
    const QString version = VersionList(VersionListKey(QStringLiteral("7441"))).first();
    w.ApplyOpenedSite(OpenedSite{SiteCodeOpened, SiteFolder(SiteCodeOpened), QStringLiteral("Banque"), version,
                                 ModelCodeFromRefCent(QStringLiteral("7441"))});
}

void TestWindowControls::windows(bool withPasswordPrompts)
{
    QTest::addColumn<Walk>("walk");
    const auto row = [](const char *name, const Walk &walk) { QTest::newRow(name) << walk; };

    if (withPasswordPrompts) {
        row("user password", {Handler("Mot de passe", &TSDIAppForm::Menu_MotdepasseClick)});
        row("reading, site password", {Command("Menu_Transfert_CentralePC"), Click("Button_connect")});
    }
    row("new user password", {Handler("Changer le mot de passe", &TSDIAppForm::Menu_modif_passeClick)});
    row("new site", {Handler("Nouveau", &TSDIAppForm::Menu_Site_NouveauClick)});
    row("new site, relay extensions",
        {Handler("Nouveau", &TSDIAppForm::Menu_Site_NouveauClick), Click("ButtonExtensionSorties")});
    row("open a site", {Handler("Ouvrir", &TSDIAppForm::Menu_Site_OuvrirClick)});
    row("site record", {Command("Menu_Site_Modifier")});
    row("site record, relay extensions", {Command("Menu_Site_Modifier"), Click("ButtonExtensionSorties")});
    row("remote call", {Command("Menu_Site_Appeler")});
    row("print chooser", {Command("Menu_Site_Imprimer")});
    row("print chooser, preview", {Command("Menu_Site_Imprimer"), Preview(QStringLiteral("Entrées"))});
    row("print chooser, transmitter", {Command("Menu_Site_Imprimer"), Preview(QStringLiteral("Transmetteur"))});

    for (const char *editor :
         {"Menu_Parametrage_Secteurs", "Menu_Parametrage_Code", "Menu_Parametrage_Familles",
          "Menu_Parametrage_MESautomatique", "Menu_Parametrage_Entrees", "Menu_Parametrage_Sorties",
          "Menu_Parametrage_Claviers", "Menu_Parametrage_Parametre", "Menu_Parametrage_Transmetteur",
          "Menu_Parametrage_Imprimante", "Menu_Parametrage_Belcastrone", "Menu_Parametrage_Sarbonel",
          "Menu_Parametrage_Prox", "Menu_Parametrage_Video", "Menu_Parametrage_Reseaux", "Menu_Parametrage_Automate",
          "Menu_Parametrage_Horloge", "Menu_Parametrage_Badge"})
        row(editor, {Command(editor)});
    row("transmitter, destination chooser", {Command("Menu_Parametrage_Transmetteur"), Click("BitBtn_Recopie")});

    for (const char *command :
         {"Menu_Transfert_COM", "Menu_Transfert_Modem", "Menu_Transfert_PCCentrale", "Menu_Transfert_CentralePC",
          "Menu_Transfert_HistoriquePC", "Menu_Transfert_ControleurenregPC", "Menu_Transfert_Emul_Clavier"})
        row(command, {Command(command)});
    row("sending, network settings", {Command("Menu_Transfert_PCCentrale"), Click("SpeedButton_IP")});
    row("sending, network settings, encryption",
        {Command("Menu_Transfert_PCCentrale"), Click("SpeedButton_IP"), Click("BitBtn_Encryptag")});

    row("sending, network settings, address service",
        {Command("Menu_Transfert_PCCentrale"),
         {QStringLiteral("SpeedButton_IP"),
          [](QWidget *shown) {
              // A public network reached through the address service.
              SetColumn(SiteDir, QStringLiteral("ADR_IP.DBF"), QStringLiteral("CONNEXION"), QStringLiteral("W"));
              SetColumn(SiteDir, QStringLiteral("ADR_IP.DBF"), QStringLiteral("IP_DYNAMIQ"), QStringLiteral("O"));
              shown->findChild<QAbstractButton *>(QStringLiteral("SpeedButton_IP"))->click();
          }},
         Click("BitBtn_Wan_Dynam")});

    const Opening monitoring = Handler("Monitoring", &TSDIAppForm::Menu_Transfert_MonitoringClick);
    row("monitoring", {monitoring});
    row("monitoring, inputs", {monitoring, Call("Entrées", &TForm_Monitoring::SpeedButton_EntreesClick)});
    row("monitoring, modules", {monitoring, Call("Modules", &TForm_Monitoring::SpeedButton_ModulesClick)});
    row("monitoring, sectors", {monitoring, Call("Secteurs", &TForm_Monitoring::SpeedButton_Cde_SecteurClick)});
    row("monitoring, outputs", {monitoring, Call("Sorties", &TForm_Monitoring::SpeedButton_SortiesClick)});

    row("compatibility", {Command("Menu_Help_Compatible")});
    row("about", {Command("Menu_Help_About")});
}

void TestWindowControls::walk(const WalkRunner::Check &check)
{
    QFETCH(Walk, walk);
    openMainWindow();
    WalkRunner runner(check);
    runner.run(&*m_mainWindow, walk);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(runner.opened, walk.size());
    QVERIFY2(runner.faults.isEmpty(), qPrintable(runner.faults.join(QLatin1Char('\n'))));
}

// A reader of the screen names every control of every window, each as no
// other that the installer must tell it from.
void TestWindowControls::everyControlIsNamed()
{
    walk(NameFaults);
}

void TestWindowControls::controlsAreNamedAsTheInstallerSeesThem_data()
{
    QTest::addColumn<Walk>("walk");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    const auto row = [](const char *editor, const char *control, const char *name) {
        QTest::addRow("%s %s", editor, control) << Walk{Command(editor)} << control << QString::fromUtf8(name);
    };
    // The record buttons.
    row("Menu_Parametrage_Secteurs", "SpeedButton_First", "Premier");
    row("Menu_Parametrage_Horloge", "SpeedButton_Prior", "Précédent");
    row("Menu_Parametrage_Prox", "DBNavigator_lecteur:Next", "Suivant");
    row("Menu_Parametrage_Claviers", "DBNavigator1:Last", "Dernier");
    // Number fields and their arrows: by the label beside them, or the
    // group they stand in.
    row("Menu_Parametrage_Secteurs", "DBEdit_Tempo_Ent", "Temporisation Entrée");
    row("Menu_Parametrage_Secteurs", "CSpinButton_Tempo_Sortie:down", "Diminuer Temporisation Sortie");
    row("Menu_Parametrage_Prox", "DBEdit_Retard_Porte", "Autorisation passage");
    row("Menu_Parametrage_Prox", "CSpinButton_CtAl:up", "Augmenter Alarme porte ouverte");
    row("Menu_Parametrage_Prox", "CSpinButton_Relais:up", "Augmenter Tempo. relais ouverture");
    row("Menu_Parametrage_Prox", "CSpinButton_Lg:down", "Diminuer Longueur N° badge");
    row("Menu_Parametrage_MESautomatique", "SpinButton_Preavert:up", "Augmenter Préavis armement");
    row("Menu_Parametrage_MESautomatique", "DBEdit_differe", "Armement différé");
    row("Menu_Parametrage_Parametre", "CSpinButton1:down", "Diminuer Tempo. défaut secteur");
    row("Menu_Parametrage_Imprimante", "CSpinButton_Interligne:up", "Augmenter Interligne");
    // A group inside another, by its own title.
    row("Menu_Parametrage_Reseaux", "GroupBox_Dest_FTP", "Paramétres protocole FTP");
    row("Menu_Site_Modifier", "DBMemo_Memo", "Mémo");
    // The keypad's keys.
    row("Menu_Transfert_Emul_Clavier", "Image_Touche1", "Touche 1");
    row("Menu_Transfert_Emul_Clavier", "Image_ToucheEtoile", "Touche étoile");
    row("Menu_Transfert_Emul_Clavier", "Image_ToucheDiese", "Touche dièse");
}

void TestWindowControls::controlsAreNamedAsTheInstallerSeesThem()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    walk([&control, &name](QWidget *window) -> QStringList {
        QWidget *found = ControlAt(window, control);
        if (!found)
            return {control + QStringLiteral(": no such control")};
        const QString spoken = SpokenName(found);
        if (spoken != name)
            return {QStringLiteral("%1 named \"%2\", not \"%3\"").arg(control, spoken, name)};
        return {};
    });
}

// Return in a field (an edit, a spin box, a list to choose from) never
// closes its window: it presses no button that closes it.
void TestWindowControls::returnInAFieldLeavesTheWindowOpen()
{
    walk(ReturnFaults);
}

VARNELIS_UI_TEST_MAIN(TestWindowControls)
#include "test_window_controls.moc"
