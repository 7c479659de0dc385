/*
 * Main window: it builds the menus, a bar of icon buttons, the status bar and a modem idle
 * countdown. It then enables or hides menus and buttons as the program moves from locked (no
 * password entered), to unlocked with no site, to a site being open. ApplyOpenedSite,
 * ApplyEditedSite and CloseSiteState set the globals SiteDir, SiteCode and ModelCode and gate the
 * Paramétrage and Transfert items by version and model. During a remote session a one-second timer
 * counts the ModemSession idle count down and hangs up at zero. Closing the window during a
 * session asks first and quits only after the modem session has ended.
 */
#include "app/sdi_app_form.h"

#include "app/speed_button_glyphs.h"
#include "app/user_password.h"
#include "app/welcome_picture.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal_form.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TSDIAppForm *SDIAppForm = nullptr;

namespace {

// Title shown at start and whenever a site is closed.
const QString defaultCaption = QStringLiteral(" Paramétrage centrale varnelis. ");

// The first size, when the screen has room for it.
constexpr QSize PreferredSize(760, 520);

using Handler = void (TSDIAppForm::*)();

// Wide enough for the whole menu bar and every tool button (and no larger
// than the screen: the window placement sees to that).
void SizeAtStart(QMainWindow &window, QWidget &toolBar)
{
    // Starts from the bar's left and right margins, then adds each direct child's preferred width
    // plus one spacing. With margins 4 and 4, six buttons 40 wide and spacing 2, the result is 8 +
    // 6 × 42 = 260.
    int toolBarWidth = toolBar.layout()->contentsMargins().left() + toolBar.layout()->contentsMargins().right();
    for (const QWidget *button : toolBar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        toolBarWidth += button->sizeHint().width() + toolBar.layout()->spacing();
    // expandedTo only grows the size. The height stays 520, and the width is the larger of 760 and
    // the wider of the menu bar and the tool bar: a tool bar of 260 and a menu bar of 700 keep
    // 760.
    window.resize(PreferredSize.expandedTo(QSize(std::max(window.menuBar()->sizeHint().width(), toolBarWidth), 0)));
}

} // namespace

TSDIAppForm::TSDIAppForm(QWidget *parent)
    : QMainWindow(parent)
{
    // The global is set first, so any code that reaches the window through it during construction
    // finds this one.
    SDIAppForm = this;
    ui::SetFormOwner(this);
    buildMenus();
    buildToolBar();
    StatusPanel = new QLabel(this);
    statusBar()->addWidget(StatusPanel, 1);
    buildConnectionIndicator();
    // The panel is found by the object name given in buildToolBar, so buildToolBar must run first.
    SizeAtStart(*this, *findChild<QWidget *>(QStringLiteral("SpeedPanel")));

    // When no password is stored, the Site menu is unlocked at once, without asking.
    if (!UserPasswordIsSet())
        UnlockSiteMenu();
    setWindowTitle(defaultCaption);
}

TSDIAppForm::~TSDIAppForm()
{
    // Cleared only if the global still points at this window.
    if (SDIAppForm == this)
        SDIAppForm = nullptr;
}

void TSDIAppForm::buildMenus()
{
    // The menu and its menu action get the same object name, so a lookup by name finds either one.
    auto menu = [this](const char *name, const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto item = [this](QMenu *m, const char *name, const QString &caption, bool enabled, Handler handler) {
        QAction *a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        // Each action calls its member handler through ui::RunCommand.
        connect(a, &QAction::triggered, this, [this, handler] { ui::RunCommand([&] { (this->*handler)(); }); });
        return a;
    };

    Menu_utilisateur = menu("Menu_utilisateur", QStringLiteral("&Utilisateur"));
    Menu_modif_passe = item(Menu_utilisateur, "Menu_modif_passe", QStringLiteral("&Modifier mot de passe"), false,
                            &TSDIAppForm::Menu_modif_passeClick);
    Menu_Motdepasse = item(Menu_utilisateur, "Menu_Motdepasse", QStringLiteral("Mot de &passe"), true,
                           &TSDIAppForm::Menu_MotdepasseClick);
    Menu_utilisateur->addSeparator();
    Quitter1 = item(Menu_utilisateur, "Quitter1", QStringLiteral("&Quitter"), true, &TSDIAppForm::Quitter1Click);
    // Ctrl+X quits through Quitter1Click.
    Quitter1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    Menu_Site = menu("Menu_Site", QStringLiteral("&Site"));
    // The Site menu starts disabled; UnlockSiteMenu enables it.
    Menu_Site->menuAction()->setEnabled(false);
    Menu_Site_Nouveau =
        item(Menu_Site, "Menu_Site_Nouveau", QStringLiteral("&Nouveau"), true, &TSDIAppForm::Menu_Site_NouveauClick);
    Menu_Site_Ouvrir =
        item(Menu_Site, "Menu_Site_Ouvrir", QStringLiteral("&Ouvrir"), true, &TSDIAppForm::Menu_Site_OuvrirClick);
    // Items created disabled here are enabled by ApplySiteOpenedState when a site opens. Appeler
    // is enabled only for versions that allow a remote call.
    Menu_Site_Modifier = item(Menu_Site, "Menu_Site_Modifier", QStringLiteral("&Modifier"), false,
                              &TSDIAppForm::Menu_Site_ModifierClick);
    Menu_Site_Supprimer = item(Menu_Site, "Menu_Site_Supprimer", QStringLiteral("&Supprimer"), false,
                               &TSDIAppForm::Menu_Site_SupprimerClick);
    Menu_Site_Imprimer = item(Menu_Site, "Menu_Site_Imprimer", QStringLiteral("&Imprimer"), false,
                              &TSDIAppForm::Menu_Site_ImprimerClick);
    Menu_Site_Fermer =
        item(Menu_Site, "Menu_Site_Fermer", QStringLiteral("&Fermer"), false, &TSDIAppForm::Menu_Site_FermerClick);
    Menu_Site->addSeparator();
    Menu_Site_Appeler = item(Menu_Site, "Menu_Site_Appeler", QStringLiteral("&Appeler à distance"), false,
                             &TSDIAppForm::Menu_Site_AppelerClick);
    Menu_Site->addSeparator();
    Menu_Site_Exporter = item(Menu_Site, "Menu_Site_Exporter", QStringLiteral("&Exporter"), false,
                              &TSDIAppForm::Menu_Site_ExporterClick);
    Menu_Site_Importer =
        item(Menu_Site, "Menu_Site_Importer", QStringLiteral("I&mporter"), true, &TSDIAppForm::Menu_Site_ImporterClick);

    Menu_Parametrage = menu("Menu_Parametrage", QStringLiteral("&Paramétrage"));
    // Paramétrage and Transfert can be opened only while a site is open.
    Menu_Parametrage->menuAction()->setEnabled(false);
    QMenu *p = Menu_Parametrage;
    Menu_Parametrage_Secteurs = item(p, "Menu_Parametrage_Secteurs", QStringLiteral("Sec&teurs"), true,
                                     &TSDIAppForm::Menu_Parametrage_SecteursClick);
    Menu_Parametrage_Code =
        item(p, "Menu_Parametrage_Code", QStringLiteral("&Codes"), true, &TSDIAppForm::Menu_Parametrage_CodeClick);
    Menu_Parametrage_Familles = item(p, "Menu_Parametrage_Familles", QStringLiteral("&Familles"), true,
                                     &TSDIAppForm::Menu_Parametrage_FamillesClick);
    Menu_Parametrage_MESautomatique = item(p, "Menu_Parametrage_MESautomatique", QStringLiteral("&M.E.S automatique"),
                                           true, &TSDIAppForm::Menu_Parametrage_MESautomatiqueClick);
    Menu_Parametrage_Entrees = item(p, "Menu_Parametrage_Entrees", QStringLiteral("&Entrées"), true,
                                    &TSDIAppForm::Menu_Parametrage_EntreesClick);
    Menu_Parametrage_Sorties = item(p, "Menu_Parametrage_Sorties", QStringLiteral("&Sorties"), true,
                                    &TSDIAppForm::Menu_Parametrage_SortiesClick);
    Menu_Parametrage_Claviers = item(p, "Menu_Parametrage_Claviers", QStringLiteral("C&laviers"), true,
                                     &TSDIAppForm::Menu_Parametrage_ClaviersClick);
    Menu_Parametrage_Parametre = item(p, "Menu_Parametrage_Parametre", QStringLiteral("&Paramétres"), true,
                                      &TSDIAppForm::Menu_Parametrage_ParametreClick);
    Menu_Parametrage_Transmetteur = item(p, "Menu_Parametrage_Transmetteur", QStringLiteral("T&ransmetteur"), true,
                                         &TSDIAppForm::Menu_Parametrage_TransmetteurClick);
    Menu_Parametrage_Imprimante = item(p, "Menu_Parametrage_Imprimante", QStringLiteral("&Imprimante"), true,
                                       &TSDIAppForm::Menu_Parametrage_ImprimanteClick);
    Menu_Parametrage_Belcastrone = item(p, "Menu_Parametrage_Belcastrone", QStringLiteral("Be&lcastrone"), true,
                                        &TSDIAppForm::Menu_Parametrage_BelcastroneClick);
    Menu_Parametrage_Sarbonel = item(p, "Menu_Parametrage_Sarbonel", QStringLiteral("Interface &GSM"), true,
                                     &TSDIAppForm::Menu_Parametrage_SarbonelClick);
    Menu_Parametrage_Prox = item(p, "Menu_Parametrage_Prox", QStringLiteral("Lecteurs pro&ximités"), true,
                                 &TSDIAppForm::Menu_Parametrage_ProxClick);
    Menu_Parametrage_Badge =
        item(p, "Menu_Parametrage_Badge", QStringLiteral("&Badges"), true, &TSDIAppForm::Menu_Parametrage_BadgeClick);
    Menu_Parametrage_Video = item(p, "Menu_Parametrage_Video", QStringLiteral("&Zones vidéo"), true,
                                  &TSDIAppForm::Menu_Parametrage_VideoClick);
    // These three start disabled; ApplyMenuGating sets them, like the other gated items, when a
    // site is opened or edited.
    Menu_Parametrage_Reseaux = item(p, "Menu_Parametrage_Reseaux", QStringLiteral("Réseau&x LAN/WAN GPRS"), false,
                                    &TSDIAppForm::Menu_Parametrage_ReseauxClick);
    Menu_Parametrage_Automate = item(p, "Menu_Parametrage_Automate", QStringLiteral("&Automate"), false,
                                     &TSDIAppForm::Menu_Parametrage_AutomateClick);
    Menu_Parametrage_Horloge = item(p, "Menu_Parametrage_Horloge", QStringLiteral("&Horloges"), false,
                                    &TSDIAppForm::Menu_Parametrage_HorlogeClick);

    Menu_Transfert = menu("Menu_Transfert", QStringLiteral("&Transfert"));
    Menu_Transfert->menuAction()->setEnabled(false);
    // Menu_TransfertClick runs every time the Transfert menu is about to open.
    connect(Menu_Transfert, &QMenu::aboutToShow, this, [this] { ui::RunCommand([this] { Menu_TransfertClick(); }); });
    QMenu *t = Menu_Transfert;
    Menu_Transfert_COM = item(t, "Menu_Transfert_COM", QStringLiteral("Choix &raccordement PC"), true,
                              &TSDIAppForm::Menu_Transfert_COMClick);
    Menu_Transfert_Modem =
        item(t, "Menu_Transfert_Modem", QStringLiteral("Choix &modem"), true, &TSDIAppForm::Menu_Transfert_ModemClick);
    t->addSeparator();
    Menu_Transfert_PCCentrale = item(t, "Menu_Transfert_PCCentrale", QStringLiteral("Paramétrage &PC -> Centrale"),
                                     true, &TSDIAppForm::Menu_Transfert_PCCentraleClick);
    Menu_Transfert_CentralePC = item(t, "Menu_Transfert_CentralePC", QStringLiteral("Paramétrage &Centrale -> PC"),
                                     true, &TSDIAppForm::Menu_Transfert_CentralePCClick);
    t->addSeparator();
    Menu_Transfert_HistoriquePC = item(t, "Menu_Transfert_HistoriquePC", QStringLiteral("&Historique -> PC"), true,
                                       &TSDIAppForm::Menu_Transfert_HistoriquePCClick);
    Menu_Transfert_ControleurenregPC =
        item(t, "Menu_Transfert_ControleurenregPC", QStringLiteral("Contrôleur &enregistreur -> PC"), false,
             &TSDIAppForm::Menu_Transfert_ControleurenregPCClick);
    t->addSeparator();
    Menu_Transfert_Emul_Clavier = item(t, "Menu_Transfert_Emul_Clavier", QStringLiteral("Em&ulation clavier"), true,
                                       &TSDIAppForm::Menu_Transfert_Emul_ClavierClick);
    Menu_Transfert_Monitoring = item(t, "Menu_Transfert_Monitoring", QStringLiteral("Mo&nitoring"), false,
                                     &TSDIAppForm::Menu_Transfert_MonitoringClick);

    Menu_Help = menu("Menu_Help", QStringLiteral("&Aide"));
    Menu_Help_Compatible = item(Menu_Help, "Menu_Help_Compatible", QStringLiteral("&Compatibilités"), true,
                                &TSDIAppForm::Menu_Help_CompatibleClick);
    Menu_Help->addSeparator();
    // A propos runs Apr1Click.
    Menu_Help_About = item(Menu_Help, "Menu_Help_About", QStringLiteral("&A propos..."), true, &TSDIAppForm::Apr1Click);
}

// The bar has three slots after the exit button; at most one button of each
// slot shows at a time: password, new site or close site in the second;
// open site or remote call in the third.
void TSDIAppForm::buildToolBar()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *SpeedPanel = new QWidget(central);
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    auto *bar = new QHBoxLayout(SpeedPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    layout->addWidget(SpeedPanel);
    // The welcome picture gets stretch factor 1, so it takes all the height the button panel
    // leaves.
    layout->addWidget(new WelcomePicture(central), 1);
    setCentralWidget(central);

    // Icon buttons: each is named for a reader of the screen after the
    // menu item it stands for.
    auto button = [&](const char *name, const QString &spoken, const QString &hint, SpeedGlyph glyph, bool visible,
                      Handler handler) {
        auto *b = new QToolButton(SpeedPanel);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(spoken);
        b->setToolTip(hint);
        b->setIcon(SpeedButtonGlyph(glyph));
        // All buttons share 32 by 32 icons.
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        // Only the exit and password buttons are visible at first; the others are shown when the
        // window changes state.
        b->setVisible(visible);
        connect(b, &QToolButton::clicked, this, [this, handler] { ui::RunCommand([&] { (this->*handler)(); }); });
        bar->addWidget(b);
        return b;
    };
    ExitBtn = button("ExitBtn", QStringLiteral("Quitter"), QStringLiteral("Quitter l'application."), SpeedGlyph::Exit,
                     true, &TSDIAppForm::Quitter1Click);
    SpeedButton_motpasse = button("SpeedButton_motpasse", QStringLiteral("Mot de passe"),
                                  QStringLiteral("Entrer le mot de passe"), SpeedGlyph::Password, true,
                                  &TSDIAppForm::Menu_MotdepasseClick);
    SpeedButton_newsite = button("SpeedButton_newsite", QStringLiteral("Nouveau"), QStringLiteral("Nouveau site"),
                                 SpeedGlyph::NewSite, false, &TSDIAppForm::Menu_Site_NouveauClick);
    SpeedButton_closesite = button("SpeedButton_closesite", QStringLiteral("Fermer"), QStringLiteral("Fermer le site"),
                                   SpeedGlyph::CloseSite, false, &TSDIAppForm::Menu_Site_FermerClick);
    SpeedButton_opensite = button("SpeedButton_opensite", QStringLiteral("Ouvrir"), QStringLiteral("Ouvrir un site"),
                                  SpeedGlyph::OpenSite, false, &TSDIAppForm::Menu_Site_OuvrirClick);
    SpeedButton_appellesite =
        button("SpeedButton_appellesite", QStringLiteral("Appeler à distance"),
               QStringLiteral("Appeler ou raccrocher le site à distance"), SpeedGlyph::RemoteCall, false,
               &TSDIAppForm::Menu_Site_AppelerClick);
    // The stretch keeps the buttons packed to the left.
    bar->addStretch();
}

void TSDIAppForm::buildConnectionIndicator()
{
    // Both labels are children of the window but are not in the status bar yet;
    // ShowConnectionState adds them.
    Label_Connexion_Fixe = new QLabel(QStringLiteral("Connexion avec centrale reste :"), this);
    Label_Connexion_Fixe->setObjectName(QStringLiteral("Label_Connexion_Fixe"));
    Label_Connexion = new QLabel(this);
    Label_Connexion->setObjectName(QStringLiteral("Label_Connexion"));
    Label_Connexion->setToolTip(QStringLiteral("Déconnexion automatique"));
    QFont bold = Label_Connexion->font();
    bold.setBold(true);
    Label_Connexion->setFont(bold);
    for (QLabel *label : {Label_Connexion_Fixe, Label_Connexion}) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
        label->hide();
    }
    Timer_Tempo_Connexion = new QTimer(this);
    // One timeout is one second of the idle countdown.
    Timer_Tempo_Connexion->setInterval(1000);
    Timer_Tempo_Connexion->setTimerType(Qt::PreciseTimer);
    connect(Timer_Tempo_Connexion, &QTimer::timeout, this, &TSDIAppForm::Timer_Tempo_ConnexionTimer);
}

QString IdleCountdownText(int secondsLeft)
{
    // Below a minute only seconds are shown: 45 gives "45 s". Otherwise the time is minutes and
    // zero-padded seconds: 125 gives "2:05 m", and 60 gives "1:00 m".
    if (secondsLeft < 60)
        return QStringLiteral("%1 s").arg(secondsLeft);
    return QStringLiteral("%1:%2 m").arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

// The program ships no connection animation, so the indicator is the two
// labels and the status text.
void TSDIAppForm::ShowConnectionState(bool on)
{
    // The labels join the status bar at the first connection: laid out
    // hidden from the start, their bold text would cost the window's
    // opening a font of its own.
    if (on && Label_Connexion->parentWidget() != statusBar()) {
        // addPermanentWidget reparents the labels to the status bar, so the parent check stops
        // them from being added twice.
        statusBar()->addPermanentWidget(Label_Connexion_Fixe);
        statusBar()->addPermanentWidget(Label_Connexion);
    }
    Label_Connexion->setVisible(on);
    Label_Connexion_Fixe->setVisible(on);
    ModemSession &session = ModemSession::instance();
    if (on) {
        // A new connection starts the idle count again, and a disconnection clears it.
        session.restartIdleCount();
        StatusPanel->setText(QStringLiteral("Connexion avec site distant"));
    } else {
        session.clearIdleCount();
        StatusPanel->clear();
    }
}

void TSDIAppForm::Timer_Tempo_ConnexionTimer()
{
    ModemSession &session = ModemSession::instance();
    // Negative counts are shown as 0.
    const int left = session.countDownIdle();
    Label_Connexion->setText(IdleCountdownText(std::max(left, 0)));
    // At zero the modem is hung up. Before that, a no-carrier result ends the session directly,
    // without a hang-up.
    if (left <= 0)
        HangUpModem();
    else if (session.modemResult() == ModemNoCarrier)
        DisconnectRemoteSite();
}

void TSDIAppForm::HangUpModem()
{
    Timer_Tempo_Connexion->stop();
    // The timer is stopped first so that no tick runs during the hang-up. The single-shot
    // connection is dropped after the first ended signal, so each hang-up leads to exactly one
    // DisconnectRemoteSite.
    connect(&ModemSession::instance(), &ModemSession::ended, this, &TSDIAppForm::DisconnectRemoteSite,
            Qt::SingleShotConnection);
    ModemSession::instance().hangUp();
}

void TSDIAppForm::DisconnectRemoteSite()
{
    Timer_Tempo_Connexion->stop();
    // Ends the session before turning the indicator off and showing the message.
    ModemSession::instance().end();
    ShowConnectionState(false);
    ui::ShowMessage(ui::MessageKind::Error, QStringLiteral("Déconnexion du modem"));
}

void TSDIAppForm::UnlockSiteMenu()
{
    // Once unlocked, the password button and item are replaced by the new-site and open-site
    // buttons and by "Modifier mot de passe".
    SpeedButton_motpasse->hide();
    SpeedButton_newsite->show();
    SpeedButton_opensite->show();
    Menu_Site->menuAction()->setEnabled(true);
    Menu_modif_passe->setEnabled(true);
    Menu_Motdepasse->setEnabled(false);
}

void TSDIAppForm::ApplySiteOpenedState(const QString &siteName, const QString &version)
{
    // While a site is open, Nouveau, Ouvrir and Importer are off, and the rest of Site, plus
    // Paramétrage and Transfert, are on.
    Menu_Site_Nouveau->setEnabled(false);
    Menu_Site_Ouvrir->setEnabled(false);
    for (QAction *a :
         {Menu_Site_Modifier, Menu_Site_Supprimer, Menu_Site_Imprimer, Menu_Site_Fermer, Menu_Site_Exporter})
        a->setEnabled(true);
    Menu_Parametrage->menuAction()->setEnabled(true);
    Menu_Transfert->menuAction()->setEnabled(true);
    Menu_Site_Importer->setEnabled(false);
    SpeedButton_newsite->hide();
    SpeedButton_opensite->hide();
    SpeedButton_closesite->show();
    // The call button and the Appeler item both follow RemoteCallVersion for the site's version.
    const bool remoteCall = RemoteCallVersion(version);
    SpeedButton_appellesite->setVisible(remoteCall);
    Menu_Site_Appeler->setEnabled(remoteCall);
    setWindowTitle(QStringLiteral(" Site: ") + siteName);
}

void TSDIAppForm::ApplyMenuGating(const QString &version, int modelCode)
{
    // MenuGatingFor decides each gated item from the version and the model code.
    const MenuGating g = MenuGatingFor(version, modelCode);
    Menu_Parametrage_MESautomatique->setEnabled(g.autoArming);
    Menu_Parametrage_Imprimante->setEnabled(g.printer);
    Menu_Parametrage_Belcastrone->setEnabled(g.belcastrone);
    Menu_Parametrage_Sarbonel->setEnabled(g.gsmInterface);
    Menu_Parametrage_Prox->setEnabled(g.proximityReaders);
    Menu_Parametrage_Badge->setEnabled(g.badges);
    Menu_Parametrage_Video->setEnabled(g.videoZones);
    Menu_Parametrage_Reseaux->setEnabled(g.networks);
    Menu_Parametrage_Automate->setEnabled(g.automaton);
    Menu_Parametrage_Horloge->setEnabled(g.clocks);
    Menu_Transfert_ControleurenregPC->setEnabled(g.recorderReadout);
    Menu_Transfert_Emul_Clavier->setEnabled(g.keypadEmulation);
}

void TSDIAppForm::ApplyOpenedSite(const OpenedSite &site)
{
    // ModelCode is set before ApplyMenuGating, which receives it.
    SiteDir = site.folder;
    SiteCode = site.code;
    ApplySiteOpenedState(site.name, site.version);
    ModelCode = site.modelCode;
    ApplyMenuGating(site.version, ModelCode);
}

void TSDIAppForm::ApplyEditedSite(const OpenedSite &site)
{
    ModelCode = site.modelCode;
    setWindowTitle(QStringLiteral(" Site: ") + site.name);
    ApplyMenuGating(site.version, ModelCode);
    // While RemoteSessionFlag is 1 the call button and item are left as they are, so an edit
    // during a session does not hide or disable them.
    if (RemoteSessionFlag != 1) {
        const bool remoteCall = RemoteCallVersion(site.version);
        SpeedButton_appellesite->setVisible(remoteCall);
        Menu_Site_Appeler->setEnabled(remoteCall);
    }
}

void TSDIAppForm::CloseSiteState()
{
    // Only SiteDir is cleared; SiteCode and ModelCode keep their last values.
    SiteDir.clear();
    for (QAction *a : {Menu_Site_Nouveau, Menu_Site_Ouvrir, Menu_Site_Importer})
        a->setEnabled(true);
    // Appeler is disabled here as well, whatever the version allowed.
    for (QAction *a : {Menu_Site_Modifier, Menu_Site_Supprimer, Menu_Site_Imprimer, Menu_Site_Fermer, Menu_Site_Appeler,
                       Menu_Site_Exporter})
        a->setEnabled(false);
    Menu_Parametrage->menuAction()->setEnabled(false);
    Menu_Transfert->menuAction()->setEnabled(false);
    SpeedButton_closesite->hide();
    SpeedButton_appellesite->hide();
    SpeedButton_newsite->show();
    SpeedButton_opensite->show();
    setWindowTitle(defaultCaption);
}

void TSDIAppForm::Quitter1Click()
{
    // close() goes through closeEvent, so Quitter also asks first during a session.
    close();
}

// During a modem session the user is asked first; "&Oui" hangs the modem
// up and then quits, "&Abandonner" keeps the program and the session.
void TSDIAppForm::closeEvent(QCloseEvent *event)
{
    // Outside a session (RemoteSessionFlag other than 1) the window closes at once.
    if (RemoteSessionFlag != 1) {
        event->accept();
        return;
    }
    // During a session this close is always ignored; the close that ends the program comes from
    // the ended signal after the hang-up.
    event->ignore();
    // Once quitting has begun, further close requests are ignored without asking again.
    if (quitting_)
        return;
    // Any answer but Yes keeps the window and the session.
    if (ui::ShowMessage(ui::MessageKind::Warning, QStringLiteral("Déconnexion du modem"), ui::Buttons::YesAbort) !=
        ui::Answer::Yes)
        return;
    quitting_ = true;
    hangUpModemThenQuit();
}

// The modem is hung up (its answers are not read); the waits run on timers
// so the window keeps painting, and the program quits once the port is
// closed.
void TSDIAppForm::hangUpModemThenQuit()
{
    Timer_Tempo_Connexion->stop();
    // The timer is stopped so that the countdown cannot start its own hang-up. The single-shot
    // connection calls close once when the session ends, and that close passes through closeEvent
    // again.
    connect(&ModemSession::instance(), &ModemSession::ended, this, &TSDIAppForm::close, Qt::SingleShotConnection);
    ModemSession::instance().hangUp();
}
