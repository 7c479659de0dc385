#pragma once

#include "tools/site_template.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// A fixture data root as WriteFixtureDataRoot writes it, for tests that need
// a fresh one case after case. Writing commits every table to disk, one by
// one; here each distinct root is written once per test program and copied
// for every case.
inline void CopyFixtureDataRoot(const QString &dataRoot, const QList<SiteFixture> &sites = {SiteFixture{}},
                                const TableLayout &layout = {})
{
    static std::unique_ptr<QTemporaryDir> written;
    static QHash<QString, QString> writtenRoots; // by description
    if (!written)
        written = std::make_unique<QTemporaryDir>();

    QStringList parts{QString::number(layout.siteIndexWithGsm), QString::number(layout.entreeColumns),
                      QString::number(layout.codCentRows)};
    for (const SiteFixture &site : sites) {
        parts << site.code << site.name << site.refCent << site.version;
        QStringList values;
        for (auto value = site.values.cbegin(); value != site.values.cend(); ++value)
            values << value.key() + QLatin1Char('=') + value.value();
        std::sort(values.begin(), values.end());
        parts << values;
    }
    const QString description = parts.join(QChar(0));
    QString source = writtenRoots.value(description);
    if (source.isEmpty()) {
        source = written->filePath(QString::number(writtenRoots.size()));
        WriteFixtureDataRoot(source, sites, layout);
        writtenRoots.insert(description, source);
    }

    QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = QDir(dataRoot).filePath(QDir(source).relativeFilePath(file));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QFile::remove(copy);
        QVERIFY2(QFile::copy(file, copy), qPrintable(copy));
    }
}
