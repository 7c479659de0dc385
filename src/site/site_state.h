#pragma once

// State of the open site that outlives every form.

#include <QString>

// The data root: the folder that holds "sites", with a trailing "/".
extern QString AppDir;
// The open site's folder, without a trailing "/"; empty while no site is open.
extern QString SiteDir;
// The open site's eight-digit code; the close leaves it as it was.
extern QString SiteCode;
// The open site's central model, 1 to 6 (3 and 6 are the large models).
extern int ModelCode;

// A site the user has just opened, created or edited, as the site forms
// decided it; the main window makes it the open site.
struct OpenedSite {
    QString code;
    QString folder;
    QString name;
    QString version;
    int modelCode = 1;
};

// Folders under the data root.
QString SitesFolder();                       // AppDir + "sites"
QString TemplateFolder();                    // AppDir + "sites/modele"
QString SiteFolder(const QString &siteCode); // AppDir + "sites/" + code
