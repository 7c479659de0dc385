#pragma once

// The data module: one dataset per table, the only way the program reaches
// the site tables. Each user points a dataset at its folder (and sets the
// file or the statement) while it is closed, opens it, and closes it again
// when done; the module keeps no state between two users.

#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "site/selection_lists.h"

#include <QList>
#include <QObject>

class TSite_Bd : public QObject {
    Q_OBJECT
public:
    explicit TSite_Bd(QObject *parent = nullptr);

    // The 29 datasets, in the order below.
    QList<dbase::Dataset *> datasets();
    // A dataset by its name; nullptr when there is none.
    dbase::Dataset *dataset(const QString &name);

    // SITE.DBF, the sites index (folder AppDir + "sites").
    dbase::Query Table_Modif_Site; // every column; a post stays within its WHERE
    dbase::Query Query_site;       // the equipment, model, version and access columns
    dbase::Table Table_New_Site;
    dbase::Table Table_Export_Site; // the backup file chosen by the user
    dbase::Table Table_ini;         // INI.DBF

    // The tables of the open site (folder SiteDir).
    dbase::Query Table_entree;
    dbase::Query Table_CodEnt;
    dbase::Query Table_sortie;
    dbase::Table Table_code;  // CODE_100.DBF or CODE_20.DBF, set by its user
    dbase::Table Table_badge; // BADG_100.DBF or BADG_20.DBF, set by its user
    dbase::Query Table_famille;
    dbase::Query Table_mesauto;
    dbase::Query Table_secteur;
    dbase::Query Table_clavier;
    dbase::Query Table_prox;
    dbase::Query Table_CodCent;
    dbase::Table Table_parametre;
    dbase::Table Table_Dest;
    dbase::Table Table_Gener;
    dbase::Table Table_Gener1;
    dbase::Table Table_imprime;
    dbase::Table Table_belcrone;
    dbase::Table Table_sarbonel;
    dbase::Table Table_reseau;
    dbase::Table Table_dest_ip;
    dbase::Table Table_canal_ip;
    dbase::Table Table_adr_ip;
    dbase::Table Table_automate;
    dbase::Table Table_horloge;

private:
    QList<dbase::Dataset *> m_datasets;

    void add(dbase::Dataset &dataset, const char *name, const QStringList &fields);
    void addTable(dbase::Table &table, const char *name, const QString &fileName, const QStringList &fields);
};

// The data module of the running program, created at start-up after the main
// window and destroyed at exit. Forms take a module by reference, this one
// by default.
extern TSite_Bd *Site_Bd;

// The fields of Query_site, in order.
QStringList SiteQueryFields();

// "SELECT * FROM SITE.DBF WHERE SITE =" and the code between double quotes.
// Throws std::invalid_argument for a code that is not eight digits, so that
// no stored text can change the statement.
QString SiteRowSelection(const QString &siteCode);

// Points a query over SITE.DBF at the open site's row (AppDir, SiteCode) and
// opens it; the caller closes it when the values are read.
void OpenSiteRow(dbase::Query &query);

// Reads a column of a dataset's current row as text.
SiteRowReader RowReader(dbase::Dataset &dataset);

// Every row of an open dataset, each copied as read, so that what is done
// with them does not depend on the dataset afterwards.
QList<SiteRowReader> SnapshotRows(dbase::Dataset &dataset);

// The selection lists of the open site, read through Query_site, which is
// closed again afterwards.
SelectionLists ReadOpenSiteSelection(TSite_Bd &module);
