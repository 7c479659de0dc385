#pragma once

#include <QString>

class QWidget;

namespace dbase {
class Query;
}

// Opens a query on the devices the site row declares on the central's bus
// (keypads, readers) and enables the panel of their controls, the row put
// into edit state. With none declared (the list "()") the query stays closed
// and the panel disabled, so that the form touches no table.
void OpenDeclaredDevices(dbase::Query &query, const QString &list, const QString &statement, QWidget *panel);
