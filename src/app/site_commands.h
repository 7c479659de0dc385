#pragma once

#include <QString>

class QWidget;

// The Site menu's commands that need no form of their own. Each runs from
// a menu handler of the main window; a failure reaches the user as an error
// box with its text.

// Fermer: during a modem session, asks "Déconnexion du modem" first (Abort
// keeps the site open). Returns whether the site may close.
bool MayCloseSite();

// Supprimer: the confirmation, then (once the site is closed) the deletion
// of its row, its 32 files and its folder when nothing else is left in it.
bool ConfirmSiteDeletion();
void DeleteSite(const QString &siteCode);

// Exporter and Importer: the file dialogs give the backup's table file name
// (empty when cancelled); the operations then run with the hourglass.
QString ChooseExportFile(QWidget *parent);
QString ChooseImportFile(QWidget *parent);
void ExportOpenSite(const QString &tableFile);
void ImportSite(const QString &tableFile);
