/*
 * Carries out the Site menu's commands that need no form of their own: the close and delete
 * confirmations, the choice of a backup file, and the export and import through a SiteStore on the
 * sites folder. The file dialogs only return a path, and the main window's handlers pass it on to
 * ExportOpenSite or ImportSite, which show the hourglass for their whole run. Import looks up the
 * backup's NOM in the index, and when a site matches, the user chooses to replace it, add a new
 * site or abandon.
 */
#include "app/site_commands.h"

#include "app/form_confirm_import.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"
#include "site/site_store.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>

namespace {

// The hourglass while a long operation runs, whatever way it ends.
class BusyCursor {
public:
    // Qt stacks override cursors, so each constructor's push is undone by exactly one restore;
    // copying is deleted so no copy can restore twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QString chooseBackup(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode)
{
    // The dialog starts on Copie.dbf in the home folder, with only .dbf backups listed.
    ui::FileDialog dialog(parent, title, QDir::home().filePath(QStringLiteral("Copie.dbf")),
                          QStringLiteral("Sauvegarde (*.dbf)"));
    dialog.setObjectName(QStringLiteral("BackupDialog"));
    dialog.setAcceptMode(mode);
    // Saving accepts a new file name, while opening needs a file that already exists.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("dbf"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // A cancel or an empty selection gives an empty string, which callers treat as "nothing to
    // do".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The site named by the backup as it is in the index, asked when one exists.
// The user answers under the normal cursor; the hourglass comes back after.
int AskConfirmImport()
{
    // An arrow is pushed above BusyCursor's hourglass, and the guard pops it however the form
    // ends.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto busyAgain = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const int result = ui::RunModalForm(Form_Confirm_Import);
    // Any other result, such as closing the form, counts as Abandon.
    return result == TForm_Confirm_Import::Replace || result == TForm_Confirm_Import::Add
               ? result
               : TForm_Confirm_Import::Abandon;
}

} // namespace

bool MayCloseSite()
{
    if (RemoteSessionFlag == 1) {
        if (ui::ShowMessage(ui::MessageKind::Warning, QStringLiteral("Déconnexion du modem"), ui::Buttons::YesAbort) !=
            ui::Answer::Yes)
            return false;
        // The session is not closed here; it is marked to expire at its next tick, and the close
        // goes ahead.
        ModemSession::instance().expireAtNextTick();
    }
    return true;
}

bool ConfirmSiteDeletion()
{
    return ui::ShowMessage(ui::MessageKind::Confirmation, QStringLiteral("Supression du site en cours."),
                           ui::Buttons::YesNo) == ui::Answer::Yes;
}

void DeleteSite(const QString &siteCode)
{
    SiteStore(SitesFolder()).deleteSite(siteCode);
}

QString ChooseExportFile(QWidget *parent)
{
    return chooseBackup(parent, QStringLiteral("Exporter un site. "), QFileDialog::AcceptSave);
}

QString ChooseImportFile(QWidget *parent)
{
    return chooseBackup(parent, QStringLiteral("Importer un site."), QFileDialog::AcceptOpen);
}

void ExportOpenSite(const QString &tableFile)
{
    const BusyCursor busy;
    SiteStore(SitesFolder()).exportSite(SiteCode, tableFile);
}

void ImportSite(const QString &tableFile)
{
    const BusyCursor busy;
    SiteStore store(SitesFolder());
    // An incomplete backup is refused before anything changes.
    const SiteRecord backup = store.readBackup(tableFile);
    // The backup is matched to an existing site by its NOM field only.
    const std::optional<QString> existing = store.findSiteByName(backup.value(QStringLiteral("NOM")));
    if (!existing) {
        // With no match, the backup is added as a new site without asking.
        store.importAsNewSite(tableFile);
        return;
    }
    switch (AskConfirmImport()) {
    case TForm_Confirm_Import::Replace:
        store.importOverSite(tableFile, *existing);
        break;
    case TForm_Confirm_Import::Add:
        store.importAsNewSite(tableFile);
        break;
    // Abandon leaves the index and the site files unchanged.
    default:
        break;
    }
}
