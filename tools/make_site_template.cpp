// Writes the site template at build time: a clean copy to install, and the
// one under the build tree's data root, where the program runs from.

#include "site/table_catalogue.h"
#include "tools/site_template.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>
#include <stdexcept>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <template sites folder> <build tree sites folder>\n", argv[0]);
        return 2;
    }
    try {
        WriteSiteTemplate(QString::fromLocal8Bit(argv[1]), ExistingIndex::Replace);
        // The build tree's index of sites and settings may hold the sites of
        // someone running the program from there: they are kept.
        const QDir buildSites(QString::fromLocal8Bit(argv[2]));
        WriteSiteTemplate(buildSites.path(), ExistingIndex::Keep);
        // The index of sites holds every site password: its owner alone reads it.
        const QString index = SiteIndexTable().fileName;
        for (const QString &name : {index, MemoFileName(index), SettingsTable().fileName}) {
            if (!QFile::setPermissions(buildSites.filePath(name), QFile::ReadOwner | QFile::WriteOwner))
                throw std::runtime_error("cannot restrict " + buildSites.filePath(name).toStdString());
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_site_template: %s\n", error.what());
        return 1;
    }
    return 0;
}
