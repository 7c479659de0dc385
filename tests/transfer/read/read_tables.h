#pragma once

// The block tables as the read sequencer hands them to the decoders, built
// from the catalogue's template rows; and the replies the decoders take.

#include "link/frame_recorder.h"
#include "site/table_catalogue.h"
#include "transfer/read/read_block.h"
#include "transfer/send/block_rows.h"
#include "transfer/send/config_frame.h"

#include <QTest>

inline bool operator==(const ReadTable &a, const ReadTable &b)
{
    return a.file == b.file && a.selection == b.selection && a.rows == b.rows;
}

// A field as the tests name it: its column, and its record after it when
// there is one.
inline QString FieldNote(const QString &column, const QString &record)
{
    return record.isEmpty() ? column : QStringLiteral("%1 (%2)").arg(column, record);
}

// A value noted by a decoder, as the tests write it: "kept: ZS (013)",
// "changed: C1 (001) -> 11" (the byte a send gives), "not kept: ZV (072) 74"
// and "value refused: EXPIRE (001) 333130" (the bytes received).
inline QString NoteOf(const ReadValue &value)
{
    const QString field = FieldNote(value.column, value.record);
    switch (value.kind) {
    case ReadValue::Kind::Kept:
        return QStringLiteral("kept: ") + field;
    case ReadValue::Kind::Changed:
        return QStringLiteral("changed: %1 -> %2").arg(field, QString::fromLatin1(value.sentBack.toHex()));
    case ReadValue::Kind::NotKept:
        return QStringLiteral("not kept: %1 %2").arg(field, QString::fromLatin1(value.received.toHex()));
    case ReadValue::Kind::Refused:
        return QStringLiteral("value refused: %1 %2").arg(field, QString::fromLatin1(value.received.toHex()));
    }
    return {};
}

// Every template row of a table, each column as a dataset returns its text.
inline ReadTable TemplateReadTable(const QString &file)
{
    ReadTable table{file, {}, {}, {}};
    const CatalogueTable *catalogue = FindCatalogueTable(file);
    for (int n = 0; n < catalogue->rows().size(); ++n) {
        const BlockRow row = TemplateRow(file, n);
        ReadRow read;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            read.insert(it.key(), it.value());
        table.rows << read;
    }
    return table;
}

inline ReadTables TemplateReadTables(const QStringList &files)
{
    ReadTables tables;
    for (const QString &file : files)
        tables.insert(file, TemplateReadTable(file));
    return tables;
}

// The rows of COD_ENT.DBF of the listed modules, as the block's selection
// gives them.
inline ReadTable InputCodeRows(const QList<int> &modules)
{
    ReadTable all = TemplateReadTable(QStringLiteral("COD_ENT.DBF"));
    ReadTable selected{all.file, {}, {}, {}};
    for (const ReadRow &row : all.rows) {
        if (modules.contains(row.value(QStringLiteral("ENT")).left(2).toInt()))
            selected.rows << row;
    }
    return selected;
}

// The items of a payload carrying `command`: the bytes after the command
// byte up to the next item, as the sequencer hands them over.
inline ReplyItems ItemsOf(const QByteArray &payload, quint8 command)
{
    ReplyItems items;
    const QList<QByteArray> parts = payload.split(char(ItemMarker));
    for (const QByteArray &part : parts) {
        if (!part.isEmpty() && quint8(part.front()) == command)
            items << part.sliced(1);
    }
    return items;
}

// The whole frame that carries a request on a local session.
inline QByteArray RequestFrame(const QByteArray &payload)
{
    FrameBuilder builder(LocalFrameAddress);
    FrameRecorder sent;
    SendConfigFrame(builder, sent, payload);
    return sent.frames.value(0);
}

// A reply's refusal, or "" when the decoder took it.
inline QString Decode(const ReadRequest &request, const ReplyItems &items, ReadTables &tables)
{
    const std::optional<ReplyRefusal> refusal = request.decode(items, tables);
    return refusal ? refusal->reason : QString();
}
