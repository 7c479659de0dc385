#include "config/detection/declared_devices.h"

#include "app/selection_lists.h"
#include "app/site_state.h"
#include "platform/dbase/query.h"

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
