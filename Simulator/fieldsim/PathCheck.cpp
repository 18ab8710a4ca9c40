/*
 * Decides whether a folder can be used, and creates it if need be. folderProblem does the work on
 * the file system and answers with a reason, empty for none; pathProblem turns that into the text
 * for the user, checkPath shows it, and checkedPathOrDefault picks the path to go on with.
 */
#include "PathCheck.h"

#include "HostDisplay.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString folderProblem(const QString& folder)
{
    QString dir = folder;
    // With a slash left at the end, the first step up would give the same folder again. The root
    // itself keeps its slash.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    // The nearest folder that exists, and those to be made below it.
    QStringList missing;
    // Walks up until something exists. For /a/b/c with only /a present, existing ends as /a and
    // missing as /a/b, /a/b/c: prepending puts parents first, the order mkdir needs.
    QString existing = dir;
    struct stat status = {};
    while (::stat(QFile::encodeName(existing).constData(), &status) != 0) {
        if (errno != ENOENT) {
            return QStringLiteral("cannot be reached: %1").arg(errorText(errno));
        }
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) {
            return QStringLiteral("cannot be reached: %1").arg(errorText(ENOENT));
        }
        missing.prepend(existing);
        existing = parent;
    }
    const QString inParent = missing.isEmpty() ? QString() : QStringLiteral("cannot be created: %1 ").arg(existing);
    if (!S_ISDIR(status.st_mode)) {
        return inParent + QStringLiteral("is not a folder");
    }
    // By the effective identity, as the file system answers a write.
    if (::faccessat(AT_FDCWD, QFile::encodeName(existing).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        return inParent + QStringLiteral("is not writable: %1").arg(errorText(errno));
    }
    for (const QString& made : missing) {
        // EEXIST is no failure, since another program may have made the folder after the walk.
        if (::mkdir(QFile::encodeName(made).constData(), 0777) != 0 && errno != EEXIST) {
            return QStringLiteral("cannot be created: %1").arg(errorText(errno));
        }
    }
    return {};
}

QString withTrailingSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString pathProblem(const QString& path, const QString& defaultPath)
{
    // The top folder stands for the drive the path lies on.
    QString drive = path.section(QLatin1Char('/'), 0, path.startsWith(QLatin1Char('/')) ? 1 : 0) + QLatin1Char('/');
    // For /home/u/data the drive is /home/. A relative path such as data/x is refused outright,
    // with data/ named as its drive.
    if (!path.startsWith(QLatin1Char('/')) || !QFileInfo(drive).isDir()) {
        return QString::asprintf("Drive %s not accessible. Default data path\n%s\nwill be set.",
                                 qUtf8Printable(drive), qUtf8Printable(defaultPath));
    }
    if (!folderProblem(path).isEmpty()) {
        return QString::asprintf("Path\n%s\nnot accessible. Default data path\n%s\nwill be set.", qUtf8Printable(path),
                                 qUtf8Printable(defaultPath));
    }
    return {};
}

QString checkedPathOrDefault(const QString& path, const QString& defaultPath, QWidget* parent)
{
    if (checkPath(path, defaultPath, parent)) {
        return path;
    }
    // The default is returned even if it fails too; the caller learns of that only through the
    // second warning.
    if (path != defaultPath) {
        (void)checkPath(defaultPath, defaultPath, parent); // a problem of its own is reported as well
    }
    return defaultPath;
}

bool checkPath(const QString& path, const QString& defaultPath, QWidget* parent)
{
    const QString problem = pathProblem(path, defaultPath);
    if (problem.isEmpty()) {
        return true;
    }
    CHostDisplay::warn(parent, QApplication::applicationDisplayName(), problem);
    return false;
}
