#include "dberror.h"

#include "windows1252.h"

namespace dbase {

DbError::DbError(Kind kind, const QString &message)
    : UserError(message)
    , m_kind(kind)
{
}

namespace {

// A control character, which no face draws, is named by its code.
QString BadCharacterMessage(const QString &field, const QString &character)
{
    return QStringLiteral("Caractère non permis dans le champ %1 : « %2 »").arg(field, ShownText(character));
}

} // namespace

BadCharacterError::BadCharacterError(const QString &field, const QString &character)
    : DbError(Kind::BadCharacter, BadCharacterMessage(field, character))
    , m_field(field)
    , m_character(character)
{
}

QString BadCharacterError::messageFor(const QString &caption) const
{
    return BadCharacterMessage(caption, m_character);
}

} // namespace dbase
