#pragma once

#include "platform/dbase/user_error.h"

namespace dbase {

// The one exception of the table layer. Its message is plain French, ready to
// be shown to the user; `kind()` lets callers tell the failures apart.
class DbError : public UserError {
public:
    enum class Kind {
        FileMissing,      // the table or its memo file does not exist
        FileUnreadable,   // the file exists but cannot be read or written
        Damaged,          // truncated file, header that lies about sizes, bad memo block
        UnknownFieldType, // a column type this layer does not know
        SqlNotSupported,  // a statement outside the local SQL subset
        ValueTooWide,     // a value longer than its column
        NotANumber,       // a numeric value that is no number
        BadDate,          // a date text that is no date
        BadLogical,       // a logical value that is none of T, F, Y, N, O
        BadCharacter,     // a character outside Windows-1252
        NoSuchField,      // a column name the table does not have
        FieldExists,      // ALTER adding a column the table already has
        InvalidState,     // an operation the dataset's state does not allow
        TableChanged,     // the file was restructured since the dataset opened it
    };

    DbError(Kind kind, const QString &message);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A character that a column cannot store: one outside Windows-1252, or 0x1A
// in a memo of the dBase III layout, which ends its text there. The message
// names the column; a form names the field as the user sees it instead.
class BadCharacterError : public DbError {
public:
    BadCharacterError(const QString &field, const QString &character);

    QString field() const { return m_field; }
    // The character refused (both halves of one past U+FFFF).
    QString character() const { return m_character; }
    // The refusal naming the field by its caption in the form.
    QString messageFor(const QString &caption) const;

private:
    QString m_field;
    QString m_character;
};

} // namespace dbase
