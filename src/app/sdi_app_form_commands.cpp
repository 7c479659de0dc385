// The main window's menu commands, one handler per menu item. A command
// that opens a form runs it through ui::RunModalForm.

#include "app/about_box.h"
#include "app/form_modif_site.h"
#include "app/form_newsite.h"
#include "app/form_opensite.h"
#include "app/form_version.h"
#include "app/password_confirme.h"
#include "app/password_dlg.h"
#include "app/sdi_app_form.h"
#include "app/site_commands.h"
#include "app/site_link_environment.h"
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
#include "link/forms/form_appel_site.h"
#include "link/forms/form_choix_modem.h"
#include "link/forms/form_com.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "platform/ui/modal_form.h"
#include "reports/form_imp_etat.h"
#include "reports/text_log_report.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "supervision/form_emul_clavier.h"
#include "supervision/form_monitoring.h"
#include "transfer/read/form_cent_pc.h"
#include "transfer/read/form_historique.h"
#include "transfer/send/form_pc_cent.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

void TSDIAppForm::Menu_MotdepasseClick()
{
    if (ui::RunModalForm(PasswordDlg) == TPasswordDlg::Accepted)
        UnlockSiteMenu();
}

void TSDIAppForm::Menu_modif_passeClick()
{
    ui::RunModalForm(Password_Confirme);
}

void TSDIAppForm::Menu_Site_NouveauClick()
{
    // The form sets `created` only when a site is actually made; after a cancel it stays empty and
    // the window keeps its current state.
    std::optional<OpenedSite> created;
    ui::RunModalForm(Form_Newsite, created);
    if (created)
        ApplyOpenedSite(*created);
}

void TSDIAppForm::Menu_Site_OuvrirClick()
{
    // The gating of the opened site enables them again for the versions that have them.
    Menu_Parametrage_Automate->setEnabled(false);
    Menu_Parametrage_Horloge->setEnabled(false);
    // `opened` is filled only when the user picks a site; ApplyOpenedSite then applies that site's
    // gating, which may switch Automate and Horloge back on.
    std::optional<OpenedSite> opened;
    ui::RunModalForm(Form_OpenSite, opened);
    if (opened)
        ApplyOpenedSite(*opened);
}

void TSDIAppForm::Menu_Site_ModifierClick()
{
    // A cancelled record editor leaves `edited` empty, so the caption, model and gating stay as
    // they were.
    std::optional<OpenedSite> edited;
    ui::RunModalForm(Form_modif_site, edited);
    if (edited)
        ApplyEditedSite(*edited);
}

void TSDIAppForm::Menu_Site_SupprimerClick()
{
    // The confirmation comes first, so a "No" never reaches the modem question; either refusal
    // leaves the site open and its files untouched.
    if (!ConfirmSiteDeletion() || !MayCloseSite())
        return;
    // The window drops to the no-site state before the site's row and files are removed through
    // the site store under SiteCode.
    CloseSiteState();
    DeleteSite(SiteCode);
}

void TSDIAppForm::Menu_Site_ImprimerClick()
{
    ui::RunModalForm(Form_Imp_Etat);
}

void TSDIAppForm::Menu_Site_FermerClick()
{
    // MayCloseSite returns false when the user aborts the modem disconnection, and the site then
    // stays open.
    if (MayCloseSite())
        CloseSiteState();
}

// The call form opens a modem session or, during one, hangs it up; the
// idle count waits while the form is open. The modem cannot be chosen again
// while the call's session is up.
void TSDIAppForm::Menu_Site_AppelerClick()
{
    // The session is read before and after the form because the form itself can open or hang up
    // the modem session.
    const ModemSession &session = ModemSession::instance();
    if (session.isUp()) {
        // The idle count pauses while the call form is open, and its label is cleared so no stale
        // countdown shows meanwhile.
        Timer_Tempo_Connexion->stop();
        Label_Connexion->clear();
    }
    // The callback lets the form switch the link indicator as the session comes up or goes down.
    ui::RunModalForm(Form_Appel_Site, ProgramLinkEnvironment(), [this](bool on) { ShowConnectionState(on); });
    // The idle count resumes only if a session is still up once the form closes.
    if (session.isUp())
        Timer_Tempo_Connexion->start();
    // Choosing a modem is allowed again only after the session is hung up.
    Menu_Transfert_Modem->setEnabled(!session.isUp());
}

void TSDIAppForm::Menu_Site_ExporterClick()
{
    // An empty name means the dialog was cancelled, and nothing is exported.
    const QString tableFile = ChooseExportFile(this);
    if (!tableFile.isEmpty())
        ExportOpenSite(tableFile);
}

void TSDIAppForm::Menu_Site_ImporterClick()
{
    // An empty name means the dialog was cancelled, and nothing is imported.
    const QString tableFile = ChooseImportFile(this);
    if (!tableFile.isEmpty())
        ImportSite(tableFile);
}

void TSDIAppForm::Menu_Parametrage_SecteursClick()
{
    // Each Paramétrage handler runs its form with no arguments and reads no result.
    ui::RunModalForm(Form_secteur);
}

void TSDIAppForm::Menu_Parametrage_CodeClick()
{
    ui::RunModalForm(Form_code);
}

void TSDIAppForm::Menu_Parametrage_FamillesClick()
{
    ui::RunModalForm(Form_famille);
}

void TSDIAppForm::Menu_Parametrage_MESautomatiqueClick()
{
    ui::RunModalForm(Form_mesauto);
}

void TSDIAppForm::Menu_Parametrage_EntreesClick()
{
    ui::RunModalForm(Form_Entree);
}

void TSDIAppForm::Menu_Parametrage_SortiesClick()
{
    ui::RunModalForm(Form_sortie);
}

void TSDIAppForm::Menu_Parametrage_ClaviersClick()
{
    ui::RunModalForm(Form_clavier);
}

void TSDIAppForm::Menu_Parametrage_ParametreClick()
{
    ui::RunModalForm(Form_parametre);
}

void TSDIAppForm::Menu_Parametrage_TransmetteurClick()
{
    ui::RunModalForm(Form_Trans);
}

void TSDIAppForm::Menu_Parametrage_ImprimanteClick()
{
    ui::RunModalForm(Form_imprime);
}

void TSDIAppForm::Menu_Parametrage_BelcastroneClick()
{
    ui::RunModalForm(Form_belcastrone);
}

void TSDIAppForm::Menu_Parametrage_SarbonelClick()
{
    ui::RunModalForm(Form_sarbonel);
}

void TSDIAppForm::Menu_Parametrage_ProxClick()
{
    ui::RunModalForm(Form_LectProx);
}

void TSDIAppForm::Menu_Parametrage_BadgeClick()
{
    ui::RunModalForm(Form_Badge);
}

void TSDIAppForm::Menu_Parametrage_VideoClick()
{
    ui::RunModalForm(Form_Video);
}

void TSDIAppForm::Menu_Parametrage_ReseauxClick()
{
    ui::RunModalForm(Form_reseau);
}

void TSDIAppForm::Menu_Parametrage_AutomateClick()
{
    ui::RunModalForm(Form_automate);
}

void TSDIAppForm::Menu_Parametrage_HorlogeClick()
{
    ui::RunModalForm(Form_horloge);
}

// Runs each time the Transfert menu opens: Monitoring needs the network
// module, TCP/IP as the PC link and a LAN or WAN connection.
void TSDIAppForm::Menu_TransfertClick()
{
    // Monitoring is switched off first, so it stays off if any table below fails to open.
    Menu_Transfert_Monitoring->setEnabled(false);
    TSite_Bd &bd = *Site_Bd;
    // The guard closes all three tables on every way out, including an exception thrown while
    // opening or reading them.
    const auto closeTables = qScopeGuard([&bd] {
        bd.Table_ini.close();
        bd.Table_adr_ip.close();
        bd.Table_Modif_Site.close();
    });
    // The ini table comes from the sites folder and the IP address table from the open site's
    // folder.
    bd.Table_ini.setDatabaseName(SitesFolder());
    bd.Table_ini.open();
    bd.Table_adr_ip.setDatabaseName(SiteDir);
    bd.Table_adr_ip.open();
    // OpenSiteRow positions Table_Modif_Site on the open site's row, whose VERSION field is read
    // below.
    OpenSiteRow(bd.Table_Modif_Site);
    // MonitoringAllowed decides from three fields: the site's version, the COM setting for the PC
    // link and the CONNEXION type.
    Menu_Transfert_Monitoring->setEnabled(
        MonitoringAllowed(bd.Table_Modif_Site.fieldByName(QStringLiteral("VERSION")).asString(),
                          bd.Table_ini.fieldByName(QStringLiteral("COM")).asString(),
                          bd.Table_adr_ip.fieldByName(QStringLiteral("CONNEXION")).asString()));
}

void TSDIAppForm::Menu_Transfert_COMClick()
{
    // Each link form receives ProgramLinkEnvironment to reach the port and session it works over.
    ui::RunModalForm(Form_com, ProgramLinkEnvironment());
}

void TSDIAppForm::Menu_Transfert_ModemClick()
{
    ui::RunModalForm(Form_choix_modem, ProgramLinkEnvironment());
}

void TSDIAppForm::Menu_Transfert_PCCentraleClick()
{
    ui::RunModalForm(Form_PC_Cent, ProgramLinkEnvironment());
}

void TSDIAppForm::Menu_Transfert_CentralePCClick()
{
    ui::RunModalForm(Form_Cent_PC, ProgramLinkEnvironment());
}

// The read-out forms print their logs through the report engine.
void TSDIAppForm::Menu_Transfert_HistoriquePCClick()
{
    ui::RunModalForm(Form_historique, ProgramLinkEnvironment(), LogPrinter(&reports::PrintTextLog));
}

void TSDIAppForm::Menu_Transfert_ControleurenregPCClick()
{
    // The controller read-out prints through the same text-log printer as the history read-out.
    ui::RunModalForm(Form_cei, ProgramLinkEnvironment(), LogPrinter(&reports::PrintTextLog));
}

void TSDIAppForm::Menu_Transfert_Emul_ClavierClick()
{
    ui::RunModalForm(Form_Emul_Clavier, ProgramLinkEnvironment());
}

void TSDIAppForm::Menu_Transfert_MonitoringClick()
{
    // Monitoring runs without the link environment, unlike the other Transfert forms.
    ui::RunModalForm(Form_Monitoring);
}

void TSDIAppForm::Menu_Help_CompatibleClick()
{
    ui::RunModalForm(Form_Version);
}

void TSDIAppForm::Apr1Click()
{
    ui::RunModalForm(AboutBox);
}
