#pragma once

// Rows of the site tables as the encoders see them, built from the template
// rows of the catalogue and changed field by field.

#include "site/selection_lists.h"
#include "site/table_catalogue.h"
#include "transfer/send/block_payload.h"

#include <QDate>
#include <QHash>

#include <functional>
#include <stdexcept>

using BlockRow = QHash<QString, QString>;

// A template row as a dataset returns its texts: characters without their
// trailing blanks, numbers as decimal text, dates as dd/MM/yyyy, blanks empty.
inline BlockRow TemplateRow(const QString &tableFile, int row = 0)
{
    const CatalogueTable *table = FindCatalogueTable(tableFile);
    if (!table)
        throw std::logic_error("no table " + tableFile.toStdString());
    BlockRow values;
    for (int i = 0; i < table->columns.size(); ++i) {
        const QVariant value = table->rows().at(row).at(i);
        QString text;
        if (value.typeId() == QMetaType::QDate)
            text = value.toDate().isValid() ? value.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        else if (!value.isNull())
            text = value.toString();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        values.insert(table->columns.at(i).name, text);
    }
    return values;
}

// Reads a row; a column that the row lacks is a fault of the test.
inline SiteRowReader Reader(const BlockRow &row)
{
    return [row](const QString &column) {
        const auto it = row.constFind(column);
        if (it == row.constEnd())
            throw std::logic_error("no column " + column.toStdString());
        return *it;
    };
}

// The template row whose key is `key`.
inline BlockRow KeyedRow(const QString &tableFile, const QString &key)
{
    const CatalogueTable *table = FindCatalogueTable(tableFile);
    const qsizetype row = table ? table->keys().indexOf(key) : -1;
    if (row < 0)
        throw std::logic_error("no row " + key.toStdString());
    return TemplateRow(tableFile, int(row));
}

// A row with some of its texts changed.
inline BlockRow With(BlockRow row, const QList<std::pair<QString, QString>> &changes)
{
    for (const auto &[column, text] : changes) {
        if (!row.contains(column))
            throw std::logic_error("no column " + column.toStdString());
        row.insert(column, text);
    }
    return row;
}

// The payload an encoder makes, or the refusal's text so that a failing
// comparison shows it.
inline QByteArray PayloadOrRefusal(const std::function<QByteArray()> &encode)
{
    try {
        return encode();
    } catch (const BlockRefusal &refusal) {
        return "refused: " + refusal.refusal().message().toUtf8();
    }
}

// "sent", or the kind of refusal followed by its block, record and field.
inline QString RefusalOutcome(const std::function<QByteArray()> &encode)
{
    try {
        encode();
        return QStringLiteral("sent");
    } catch (const BlockRefusal &refusal) {
        const SendRefusal &r = refusal.refusal();
        static const char *const kinds[] = {"value", "left out", "too long", "text too long", "rows missing"};
        return QStringLiteral("%1 %2/%3/%4").arg(QString::fromLatin1(kinds[int(r.kind)]), r.block, r.record, r.field);
    }
}
