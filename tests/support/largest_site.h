#pragma once

#include "platform/dbase/query.h"
#include "site/central_models.h"
#include "site/selection_lists.h"
#include "site/site_bd.h"
#include "site/site_equipment.h"
#include "tools/site_template.h"

#include <QDir>
#include <QTemporaryDir>

// A site of the reference at its newest firmware, with every I/O module,
// relay card, keypad and reader its model takes; `extra` overrides columns
// of its SITE.DBF row.
inline SiteFixture LargestSite(const QString &refCent, const QHash<QString, QString> &extra = {})
{
    const ModelLimits limits = LimitsOfModel(ModelCodeFromRefCent(refCent));
    SiteFixture site;
    site.refCent = refCent;
    site.version = VersionList(VersionListKey(refCent)).first();
    for (int n = 1; n <= limits.lastModuleAddress; ++n) {
        site.values.insert(ModuleField(n), QStringLiteral("O"));
        site.values.insert(RelayField(n), QStringLiteral("8"));
    }
    for (int n = 0; n <= limits.lastKeypadAddress; ++n)
        site.values.insert(KeypadField(n), QStringLiteral("O"));
    for (int n = 0; n <= limits.lastReaderAddress; ++n)
        site.values.insert(ReaderField(n), QStringLiteral("O"));
    site.values.insert(extra);
    return site;
}

// A data root holding the largest site of a reference under Code, with the
// remote code "123456", as the link forms find it: the site's folder and
// the module, keypad and reader lists of its row. `write` writes the root:
// CopyFixtureDataRoot where case after case makes the same site.
struct LargestSiteRoot {
    using RootWriter = void (*)(const QString &dataRoot, const QList<SiteFixture> &sites, const TableLayout &layout);
    inline static const QString Code = QStringLiteral("00000001");

    QTemporaryDir root;
    SiteFixture fixture;
    int modelCode;
    QString folder;
    SelectionLists lists;

    explicit LargestSiteRoot(const QString &refCent, const QHash<QString, QString> &extra = {},
                             RootWriter write = WriteFixtureDataRoot)
        : fixture(LargestSite(refCent, extra))
        , modelCode(ModelCodeFromRefCent(refCent))
        , folder(QDir(root.path()).filePath(QStringLiteral("sites/") + Code))
    {
        fixture.code = Code;
        fixture.values.insert(QStringLiteral("CODE_DIST"), QStringLiteral("123456"));
        write(root.path(), {fixture}, {});
        dbase::Query siteRow;
        siteRow.setDatabaseName(QDir(root.path()).filePath(QStringLiteral("sites")));
        siteRow.setSql(SiteRowSelection(Code));
        siteRow.open();
        lists = BuildSelectionLists(RowReader(siteRow));
    }
};
