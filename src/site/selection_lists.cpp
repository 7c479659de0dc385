/*
 * Turns a site row's equipment flags into SQL IN-lists and pastes them into SELECT statements on
 * the template tables. BuildSelectionLists reads each flag through the SiteRowReader. The
 * Selection functions take those lists unchanged, and the model-code functions choose rows or
 * files by comparing sizes from LimitsOfModel.
 */
#include "site/selection_lists.h"

#include "site/central_models.h"

#include <QStringList>

namespace {

// The address is padded to two digits: ("ES_ADR", 3) gives "ES_ADR03".
QString flagName(const char *prefix, int address)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(address, 2, 10, QLatin1Char('0'));
}

// "(" + the addresses 0..7 whose flag reads "O", separated by commas, + ")".
QString addressInList(const SiteRowReader &site, const char *prefix)
{
    // With CL_ADR00 and CL_ADR02 set, the result is "(0,2)". With none set it is "()", the form
    // IsEmptyInList looks for.
    QStringList present;
    for (int address = 0; address <= 7; ++address) {
        if (site(flagName(prefix, address)) == QLatin1String("O"))
            present << QString::number(address);
    }
    return QLatin1Char('(') + present.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString selectAll(const char *fileName)
{
    return QStringLiteral("SELECT * FROM ") + QLatin1String(fileName);
}

QString selectIn(const char *fileName, const char *column, const QString &list)
{
    return selectAll(fileName) + QStringLiteral(" WHERE ") + QLatin1String(column) + QStringLiteral(" IN ") + list;
}

// Either every row, or only the rows whose TYPE is 0.
QString selectTypeZeroUnless(bool allRows, const char *fileName)
{
    return allRows ? selectAll(fileName) : selectAll(fileName) + QStringLiteral(" WHERE TYPE = 0");
}

} // namespace

SelectionLists BuildSelectionLists(const SiteRowReader &site)
{
    SelectionLists lists;
    // Module 0 and block 100 head the lists, so these two lists are never "()".
    lists.inputModules = QStringLiteral("(0");
    lists.outputBlocks = QStringLiteral("(100");
    // For n = 1 to 15, with ES_ADR03 "O" and RL_ADR05 "8", the lists become "(0,3)" and
    // "(100,103,205)".
    for (int n = 1; n <= 15; ++n) {
        const bool modulePresent = site(flagName("ES_ADR", n)) == QLatin1String("O");
        if (modulePresent) {
            lists.inputModules += QLatin1Char(',') + QString::number(n);
            lists.outputBlocks += QLatin1Char(',') + QString::number(100 + n);
        }
        // The relay card is listed on its own flag, even without its module.
        if (site(flagName("RL_ADR", n)) == QLatin1String("8"))
            lists.outputBlocks += QLatin1Char(',') + QString::number(200 + n);
    }
    lists.inputModules += QLatin1Char(')');
    lists.outputBlocks += QLatin1Char(')');
    lists.keypads = addressInList(site, "CL_ADR");
    lists.readers = addressInList(site, "LP_ADR");
    return lists;
}

bool IsEmptyInList(const QString &list)
{
    return list == QLatin1String("()");
}

QString EntreeSelection(const QString &inputModules)
{
    return selectIn("ENTREE.DBF", "MOD", inputModules);
}

QString CodEntSelection(const QString &inputModules)
{
    return selectIn("COD_ENT.DBF", "MOD", inputModules);
}

QString SortieSelection(const QString &outputBlocks)
{
    return selectIn("SORTIE.DBF", "MOD", outputBlocks);
}

QString ClavierSelection(const QString &keypads)
{
    return selectIn("CLAVIER.DBF", "CLAV", keypads);
}

QString ProxSelection(const QString &readers)
{
    return selectIn("PROX.DBF", "LECT", readers);
}

// Only the 8-sector models (3 and 6) select every row.
QString SecteurSelection(int modelCode)
{
    return selectTypeZeroUnless(LimitsOfModel(modelCode).sectors == 8, "SECTEUR.DBF");
}

QString MesautoSelection(int modelCode)
{
    return selectTypeZeroUnless(LimitsOfModel(modelCode).autoArmings == 8, "MESAUTO.DBF");
}

// Models 3, 5 and 6 have 9 families and take every row.
QString FamilleSelection(int modelCode)
{
    return selectTypeZeroUnless(LimitsOfModel(modelCode).families == 9, "FAMILLE.DBF");
}

// Models 3, 5 and 6 get the 100-slot file; all others get CODE_20.DBF.
QString CodeTableFile(int modelCode)
{
    return LimitsOfModel(modelCode).userCodes == 100 ? QStringLiteral("CODE_100.DBF") : QStringLiteral("CODE_20.DBF");
}

QString BadgeTableFile(int modelCode)
{
    return LimitsOfModel(modelCode).badges == 100 ? QStringLiteral("BADG_100.DBF") : QStringLiteral("BADG_20.DBF");
}
