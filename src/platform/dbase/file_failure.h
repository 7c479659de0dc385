#pragma once

#include <QString>

class QFileDevice;

namespace dbase {

// Why a file could not be read or written, in the user's words (the
// system's own text is English): "accès refusé", "disque plein", ...
QString FileFailure(const QFileDevice &file, bool writing);
// The same for a system call on path that failed with errno `error`.
QString FileFailure(const QString &path, int error, bool writing);
// The cause that errno `error` alone tells, whatever the path is.
QString ErrorCause(int error, bool writing);

} // namespace dbase
