/*
 * Holds the open site's shared paths and model, and builds the sites, template and per-site folder
 * paths from AppDir.
 */
#include "site/site_state.h"

#include <QDir>

QString AppDir;
QString SiteDir;
QString SiteCode;
int ModelCode = 1;

// Each folder follows AppDir as it stands at the call, since nothing is cached.
QString SitesFolder()
{
    return QDir(AppDir).filePath(QStringLiteral("sites"));
}

QString TemplateFolder()
{
    return QDir(SitesFolder()).filePath(QStringLiteral("modele"));
}

QString SiteFolder(const QString &siteCode)
{
    return QDir(SitesFolder()).filePath(siteCode);
}
