#include "dberror.h"

namespace dbase {

DbError::DbError(Kind kind, const QString &message)
    : UserError(message)
    , m_kind(kind)
{
}

} // namespace dbase
