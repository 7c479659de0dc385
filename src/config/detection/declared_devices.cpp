/*
 * Points the query at the site folder, then, unless the declared list is empty, enables the panel
 * and opens the rows for editing.
 */
#include "config/detection/declared_devices.h"

#include "platform/dbase/query.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

#include <QWidget>

void OpenDeclaredDevices(dbase::Query &query, const QString &list, const QString &statement, QWidget *panel)
{
    query.setDatabaseName(SiteDir);
    if (IsEmptyInList(list))
        return;
    panel->setEnabled(true);
    query.setSql(statement);
    query.open();
    query.edit();
}
