#pragma once
// One simulator per data folder: two on the same folder would run on the
// same NV-RAM files. The holder keeps an exclusive lock on the folder's lock
// file and writes its process id into it, so that a second simulator can
// name it. The lock goes with the process, also when it is killed.
#include "os/LockedFile.h"

#include <QString>

#include <memory>

class CDataFolderLock {
public:
    static constexpr const char* FILE_NAME = "fieldsim.lock";

    // Locks `folder` (an existing folder), giving up the folder held before
    // once the new one is held. False, with the reason, when another process
    // holds it (the reason names that process) or the lock file cannot be
    // made.
    [[nodiscard]] bool take(const QString& folder, QString& reason);
    // The folder held; empty when none is.
    const QString& folder() const { return m_folder; }

private:
    std::unique_ptr<OS::LockedFileC> m_file;
    QString m_folder;
};
