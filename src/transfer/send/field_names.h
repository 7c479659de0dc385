#pragma once

// The fields of the site tables as the installer knows them: by the
// captions of their editor, not by their columns. Every box that names a
// field to the installer names it so: the read's end box, the sending
// form's refusal, a reply of the central refused.

#include <QString>
#include <QStringList>

#include <optional>

// Where a column stands in its editor: the page of a tabbed editor, the
// framed group, the field's own caption (each may be empty). A column of a
// series (C1 .. C8, J1 .. J20) has its number in the caption where "%1"
// stands, else after it as the schedule's step ("Jours. du pas 3").
struct EditorField {
    QString page;
    QString group;
    QString caption;
};

// The field's place in its editor; nothing for a column no editor shows
// under a caption of its own. A table whose rows the editor shows under
// captions of their own (the network's IP destinations) names them by
// `record`, as the send and the read name it ("Destination IP 2").
std::optional<EditorField> FindEditorField(const QString &file, const QString &column, const QString &record = {});

// The name of DEST_IP.DBF's row `row` (from 0): "Destination IP 1".
QString IpDestinationName(int row);

// The values an editor takes in a number field.
struct EditorRange {
    int min;
    int max;
};

// The range of a number field read from a number byte; nothing for a field
// whose editor takes every number its byte gives.
std::optional<EditorRange> FindEditorRange(const QString &file, const QString &column);

// The columns that have an editor's captions; a series by its first column
// ("C1"), a column named by record once for each record it names.
struct NamedColumn {
    QString file;
    QString column;
    QString record; // empty: every record
};
QList<NamedColumn> NamedColumns();

// The field in the installer's words, its record after it in brackets when
// its table holds several: "Condition par Secteur, C4
// (SECTEUR 2)", "page Généraux, Mode Acquit", "Restrictions horaires,
// Jours. du pas 3"; the column's own name for a field without a caption.
QString EditorFieldName(const QString &file, const QString &column, const QString &record);
// The same without the record, for a text that names the record already.
QString EditorFieldCaption(const QString &file, const QString &column, const QString &record);
