#include "dberror.h"

namespace dbase {

DbError::DbError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
{
}

} // namespace dbase
