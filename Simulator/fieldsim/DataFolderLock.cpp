/*
 * Takes and swaps the lock that reserves a data folder for this process. take() works on a fresh
 * file object and moves it into the members only after the file is open, locked and stamped with
 * the process id, so a failure at any step leaves the folder held before untouched. Each failure
 * returns false with a reason to show.
 */
#include "DataFolderLock.h"

#include "PathCheck.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The process id, padded so that a shorter id overwrites a longer one.
constexpr std::size_t HOLDER_FIELD = 16;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool CDataFolderLock::take(const QString& folder, QString& reason)
{
    const QString dir = withTrailingSeparator(folder);
    // Asking again for the folder already held succeeds without opening the file a second time.
    if (dir == m_folder) {
        return true;
    }
    const QByteArray path = QFile::encodeName(dir + QLatin1String(FILE_NAME));
    auto file = std::make_unique<OS::LockedFileC>();
    int rc = file->open(path.constData(), OS::FileAccess::ReadWrite, OS::FileShare::ReadWrite);
    if (rc == ENOENT) {
        rc = file->createNew(path.constData(), OS::FileShare::ReadWrite);
        if (rc == EEXIST) { // another simulator made it just now
            rc = file->open(path.constData(), OS::FileAccess::ReadWrite, OS::FileShare::ReadWrite);
        }
    }
    if (rc != 0) {
        reason = QStringLiteral("the lock file %1 cannot be opened: %2").arg(QFile::decodeName(path), errorText(rc));
        return false;
    }
    rc = file->tryLock(0, 1);
    if (rc == EAGAIN) {
        char holder[HOLDER_FIELD + 1] = {};
        std::size_t done = 0;
        long pid = 0;
        // The holder may have locked the file but not yet written its id; then no number parses
        // and the reason names no process.
        const bool named = file->readAt(0, holder, HOLDER_FIELD, done) == 0 && std::sscanf(holder, "%ld", &pid) == 1;
        reason = named ? QStringLiteral("the data folder %1 is in use by the simulator of process %2").arg(dir).arg(pid)
                       : QStringLiteral("the data folder %1 is in use by another simulator").arg(dir);
        return false;
    }
    if (rc != 0) {
        reason = QStringLiteral("the lock file %1 cannot be locked: %2").arg(QFile::decodeName(path), errorText(rc));
        return false;
    }
    char holder[HOLDER_FIELD + 1];
    // Process 4321 gives "4321" and 11 spaces, 15 characters; the newline then replaces the
    // terminating null, which makes exactly 16 bytes.
    std::snprintf(holder, sizeof holder, "%-*ld", static_cast<int>(HOLDER_FIELD - 1), static_cast<long>(::getpid()));
    holder[HOLDER_FIELD - 1] = '\n';
    std::size_t done = 0;
    rc = file->writeAt(0, holder, HOLDER_FIELD, done);
    // A short write without an error code is reported as EIO.
    if (rc != 0 || done != HOLDER_FIELD) {
        reason = QStringLiteral("the lock file %1 cannot be written: %2")
                     .arg(QFile::decodeName(path), errorText(rc != 0 ? rc : EIO));
        return false;
    }
    // The new lock is held: the old one goes (its file closes with it).
    m_file = std::move(file);
    m_folder = dir;
    return true;
}
