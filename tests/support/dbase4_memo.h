#pragma once

// A site index given a dBase IV memo file, as another writer leaves it.

#include "platform/dbase/dbffile.h"
#include "support/file_helpers.h"

#include <QDir>
#include <QtEndian>

// SITE.DBF made a dBase IV table, as another writer leaves it, whose row of
// `code` alone holds a text, `memo`, in its memo file.
inline void giveDbase4Memo(const QString &sitesFolder, const QString &code, const QByteArray &memo)
{
    const QString path = QDir(sitesFolder).filePath(QStringLiteral("SITE.DBF"));
    const dbase::DbfFile index = dbase::DbfFile::load(path);
    int memoOffset = 1;
    for (int field = 0; field < index.fieldIndex(QStringLiteral("MEMO")); ++field)
        memoOffset += index.fields().at(field).width;
    QByteArray table = readFile(path);
    const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(table.constData() + 10);
    table[0] = char(0x8B);
    for (int row = 0; row < index.recordCount(); ++row) {
        const bool holds = index.text(row, index.fieldIndex(QStringLiteral("SITE"))) == code;
        table.replace(headerLength + row * recordLength + memoOffset, 10,
                      holds ? QByteArray("         1") : QByteArray(10, ' '));
    }
    QByteArray blocks(512, '\0');
    qToLittleEndian<quint32>(2, blocks.data());
    qToLittleEndian<quint16>(512, blocks.data() + 20);
    blocks += QByteArray("\xff\xff\x08\x00", 4) + QByteArray(4, '\0') + memo + '\x1f';
    qToLittleEndian<quint32>(quint32(8 + memo.size()), blocks.data() + 512 + 4);
    blocks.resize(1024, '\0');
    writeFile(path, table);
    writeFile(dbase::DbfFile::memoPathFor(path), blocks);
}
