#pragma once

// Where the program keeps its tables. A folder that holds "sites" beside the
// executable (the build tree, a portable install) is used as it stands;
// otherwise the per-user data folder, which receives a copy of the installed
// template the first time.

#include "platform/dbase/user_error.h"

#include <QString>

#include <memory>

struct DataRootError : UserError {
    using UserError::UserError;
};

// The installed template ("sites" with SITE.DBF, INI.DBF and "modele")
// relative to the installed executable's folder.
QString InstalledTemplateFolder(const QString &executableFolder);

// The data root with a trailing "/". Throws DataRootError when the per-user
// folder has no "sites" and the template cannot be copied there, naming the
// entry refused (a link, which is never followed, anything but a regular
// file or a folder, a folder the user may not read) or the cause; a failed
// copy leaves no partial "sites" behind, nor the folders made for it, so
// that the next start copies again.
QString ResolveDataRoot(const QString &executableFolder, const QString &userDataFolder,
                        const QString &installedTemplate);

// ResolveDataRoot for the running program.
QString ProgramDataRoot();

// The single-instance lock: "parametrage.lock" in the data root, held by the
// running instance until it ends, however it ends (the system lets it go
// with the process). The file, which names the holder's process, stays.
class InstanceLock {
public:
    explicit InstanceLock(int descriptor);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

private:
    int m_descriptor;
};

// Null when a running instance holds the lock: the program then ends without
// a word. Any other failure throws DataRootError, for the user to read,
// naming the lock file and the cause (a data root that is missing or cannot
// be written, a folder, a link or a FIFO at the lock's name).
std::unique_ptr<InstanceLock> TakeInstanceLock(const QString &dataRoot);
