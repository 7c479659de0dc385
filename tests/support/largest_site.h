#pragma once

#include "site/central_models.h"
#include "site/site_equipment.h"
#include "tools/site_template.h"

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
