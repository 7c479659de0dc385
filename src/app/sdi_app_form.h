#pragma once

#include <QMainWindow>

struct OpenedSite;

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

// The idle count as the main window shows it: "9:59 m" from a minute up,
// "59 s" below.
QString IdleCountdownText(int secondsLeft);

// The program's main window: the menus and the tool bar from which every
// form is opened. It only switches commands on and off; the rules that
// decide them live in central_models.h.
//
// States: locked (a password is stored and not yet given), no site open,
// site open. Each menu command has its handler `<item>Click`, bound once in
// the constructor; a tool-bar button runs the handler of its menu item. A
// handler's exception is reported where the command is invoked.
class TSDIAppForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSDIAppForm(QWidget *parent = nullptr);
    ~TSDIAppForm() override;

    // Unlocks the Site menu once the password is given (or none is stored).
    void UnlockSiteMenu();
    // The site-open state, after a site is created or opened.
    void ApplySiteOpenedState(const QString &siteName, const QString &version);
    // Switches every command that depends on the site's version and model.
    void ApplyMenuGating(const QString &version, int modelCode);
    // A site opened or created by the site forms becomes the open site.
    void ApplyOpenedSite(const OpenedSite &site);
    // The open site's row as the site record editor left it: caption, model
    // and gating, and the remote call outside a modem session.
    void ApplyEditedSite(const OpenedSite &site);
    // The no-site state, after a site is closed or deleted; SiteDir is
    // emptied.
    void CloseSiteState();

    // The remote link's indicator: on while the modem session's access is
    // granted, with the idle count full again; off with the count at 0.
    void ShowConnectionState(bool on);
    // Ends the modem session from here (idle count, lost carrier): the
    // port closes, the forms that ran over it tidy themselves, the
    // indicator goes off and the user is told.
    void DisconnectRemoteSite();
    // The idle count ran out: the modem is hung up, then the session ends.
    void HangUpModem();
    // Every second of a modem session while the call form is closed.
    void Timer_Tempo_ConnexionTimer();

    QMenu *Menu_utilisateur;
    QAction *Menu_modif_passe;
    QAction *Menu_Motdepasse;
    QAction *Quitter1;

    QMenu *Menu_Site;
    QAction *Menu_Site_Nouveau;
    QAction *Menu_Site_Ouvrir;
    QAction *Menu_Site_Modifier;
    QAction *Menu_Site_Supprimer;
    QAction *Menu_Site_Imprimer;
    QAction *Menu_Site_Fermer;
    QAction *Menu_Site_Appeler;
    QAction *Menu_Site_Exporter;
    QAction *Menu_Site_Importer;

    QMenu *Menu_Parametrage;
    QAction *Menu_Parametrage_Secteurs;
    QAction *Menu_Parametrage_Code;
    QAction *Menu_Parametrage_Familles;
    QAction *Menu_Parametrage_MESautomatique;
    QAction *Menu_Parametrage_Entrees;
    QAction *Menu_Parametrage_Sorties;
    QAction *Menu_Parametrage_Claviers;
    QAction *Menu_Parametrage_Parametre;
    QAction *Menu_Parametrage_Transmetteur;
    QAction *Menu_Parametrage_Imprimante;
    QAction *Menu_Parametrage_Belcastrone;
    QAction *Menu_Parametrage_Sarbonel;
    QAction *Menu_Parametrage_Prox;
    QAction *Menu_Parametrage_Badge;
    QAction *Menu_Parametrage_Video;
    QAction *Menu_Parametrage_Reseaux;
    QAction *Menu_Parametrage_Automate;
    QAction *Menu_Parametrage_Horloge;

    QMenu *Menu_Transfert;
    QAction *Menu_Transfert_COM;
    QAction *Menu_Transfert_Modem;
    QAction *Menu_Transfert_PCCentrale;
    QAction *Menu_Transfert_CentralePC;
    QAction *Menu_Transfert_HistoriquePC;
    QAction *Menu_Transfert_ControleurenregPC;
    QAction *Menu_Transfert_Emul_Clavier;
    QAction *Menu_Transfert_Monitoring;

    QMenu *Menu_Help;
    QAction *Menu_Help_Compatible;
    QAction *Menu_Help_About;

    QToolButton *ExitBtn;
    QToolButton *SpeedButton_motpasse;
    QToolButton *SpeedButton_newsite;
    QToolButton *SpeedButton_opensite;
    QToolButton *SpeedButton_closesite;
    QToolButton *SpeedButton_appellesite;

    QLabel *StatusPanel;
    QLabel *Label_Connexion_Fixe;
    QLabel *Label_Connexion;
    QTimer *Timer_Tempo_Connexion;

    // Menu handlers.
    void Menu_MotdepasseClick();
    void Menu_modif_passeClick();
    void Quitter1Click();
    void Menu_Site_NouveauClick();
    void Menu_Site_OuvrirClick();
    void Menu_Site_ModifierClick();
    void Menu_Site_SupprimerClick();
    void Menu_Site_ImprimerClick();
    void Menu_Site_FermerClick();
    void Menu_Site_AppelerClick();
    void Menu_Site_ExporterClick();
    void Menu_Site_ImporterClick();
    void Menu_Parametrage_SecteursClick();
    void Menu_Parametrage_CodeClick();
    void Menu_Parametrage_FamillesClick();
    void Menu_Parametrage_MESautomatiqueClick();
    void Menu_Parametrage_EntreesClick();
    void Menu_Parametrage_SortiesClick();
    void Menu_Parametrage_ClaviersClick();
    void Menu_Parametrage_ParametreClick();
    void Menu_Parametrage_TransmetteurClick();
    void Menu_Parametrage_ImprimanteClick();
    void Menu_Parametrage_BelcastroneClick();
    void Menu_Parametrage_SarbonelClick();
    void Menu_Parametrage_ProxClick();
    void Menu_Parametrage_BadgeClick();
    void Menu_Parametrage_VideoClick();
    void Menu_Parametrage_ReseauxClick();
    void Menu_Parametrage_AutomateClick();
    void Menu_Parametrage_HorlogeClick();
    void Menu_TransfertClick();
    void Menu_Transfert_COMClick();
    void Menu_Transfert_ModemClick();
    void Menu_Transfert_PCCentraleClick();
    void Menu_Transfert_CentralePCClick();
    void Menu_Transfert_HistoriquePCClick();
    void Menu_Transfert_ControleurenregPCClick();
    void Menu_Transfert_Emul_ClavierClick();
    void Menu_Transfert_MonitoringClick();
    void Menu_Help_CompatibleClick();
    void Apr1Click();

protected:
    // The close box quits the way "&Quitter" does.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildConnectionIndicator();
    void hangUpModemThenQuit();

    bool quitting_ = false;
};

extern TSDIAppForm *SDIAppForm;
