#include "dbase_fixture.h"

#include <QDir>
#include <QFile>

using dbase::DbfFile;
using dbase::FieldDef;

namespace dbasetest {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QList<FieldDef> sampleFields()
{
    return {FieldDef::character(QStringLiteral("NOM"), 11),  FieldDef::numeric(QStringLiteral("NB"), 5),
            FieldDef::numeric(QStringLiteral("PRIX"), 8, 2), FieldDef::date(QStringLiteral("JOUR")),
            FieldDef::logical(QStringLiteral("OK")),         FieldDef::memo(QStringLiteral("NOTE"))};
}

QList<QStringList> sampleRows()
{
    return {
        {QStringLiteral("Indifférent"), QStringLiteral("42"), QStringLiteral("3.50"), QStringLiteral("20240229"),
         QStringLiteral("T"), QStringLiteral("Première ligne\r\nDeuxième ligne : « € »\r\n\r\nFin")},
        {QStringLiteral("Arrêt"), QStringLiteral("-7"), QStringLiteral("-0.25"), QString(), QStringLiteral("F"),
         QString()},
        {QString(), QString(), QString(), QString(), QString(), QString()},
    };
}

static QString writeTable(const QString &folder, const QString &fileName, const QList<FieldDef> &fields,
                          const QList<QStringList> &rows)
{
    DbfFile table(fields);
    for (const QStringList &values : rows) {
        const int row = table.appendRecord(table.blankRecord());
        for (int f = 0; f < values.size(); ++f)
            table.setText(row, f, values[f]);
    }
    const QString path = QDir(folder).filePath(fileName);
    table.save(path);
    return path;
}

QString writeSampleTable(const QString &folder, const QString &fileName)
{
    return writeTable(folder, fileName, sampleFields(), sampleRows());
}

QString writeInputsTable(const QString &folder, const QString &fileName)
{
    const QList<FieldDef> fields = {
        FieldDef::character(QStringLiteral("ENT"), 3), FieldDef::character(QStringLiteral("FONCTION"), 16),
        FieldDef::numeric(QStringLiteral("MOD"), 2), FieldDef::numeric(QStringLiteral("TYPE"), 1)};
    QList<QStringList> rows;
    for (int module = 0; module < 4; ++module) {
        rows.append({QStringLiteral("0") + QString::number(module) + QStringLiteral("1"),
                     QStringLiteral("01 IMMEDIATE"), QString::number(module),
                     module < 2 ? QStringLiteral("0") : QStringLiteral("1")});
    }
    return writeTable(folder, fileName, fields, rows);
}

} // namespace dbasetest
