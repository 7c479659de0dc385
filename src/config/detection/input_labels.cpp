/*
 * Makes the sector-and-function label of each input and copies it into the code table. The input
 * table is read by record number without moving its cursor, and each label is kept under the
 * input's ENT key. The code table is then walked from its first row. Only rows whose ENT has a
 * label that differs from the one stored are edited and posted.
 */
#include "config/detection/input_labels.h"

#include "platform/dbase/dataset.h"

#include <QHash>

namespace {
// The function text starts with its number and a blank ("01 IMMEDIATE").
constexpr int FunctionNameStart = 2;
// With the start at the blank, "05 MARCHE TOTALE" in sector 3 gives " MARCHE TOTALE" (14
// characters) and the label "S3 MARCHE TOTALE".
constexpr int FunctionNameWidth = 14;
} // namespace

QString SectorFunctionLabel(const QString &mainSector, const QString &function)
{
    return QStringLiteral("S") + mainSector + function.mid(FunctionNameStart, FunctionNameWidth);
}

void WriteInputLabels(dbase::Dataset &inputs, dbase::Dataset &codes)
{
    // Column positions are looked up once, for the by-position reads in the loop.
    const int key = inputs.fieldByName(QStringLiteral("ENT")).position();
    const int sector = inputs.fieldByName(QStringLiteral("SP")).position();
    const int function = inputs.fieldByName(QStringLiteral("FONCTION")).position();
    QHash<QString, QString> labels;
    // If two inputs share an ENT, insert() keeps the later record's label.
    for (int recNo = 1; recNo <= inputs.recordCount(); ++recNo) {
        labels.insert(inputs.displayTextAt(recNo, key),
                      SectorFunctionLabel(inputs.displayTextAt(recNo, sector), inputs.displayTextAt(recNo, function)));
    }

    dbase::Field &codeKey = codes.fieldByName(QStringLiteral("ENT"));
    dbase::Field &label = codes.fieldByName(QStringLiteral("FONCTION"));
    for (codes.first(); !codes.eof(); codes.next()) {
        const auto found = labels.constFind(codeKey.asString());
        // A code row with no matching input, or whose label already matches, is left untouched.
        if (found == labels.cend() || label.asString() == *found)
            continue;
        // Each changed row is put in edit, set and posted on its own before the cursor moves on.
        codes.edit();
        label.setAsString(*found);
        codes.post();
    }
}
