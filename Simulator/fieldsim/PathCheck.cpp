#include "PathCheck.h"

#include "HostDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Creates `dir` and any missing parents, checking each parent the same way.
bool makeUsable(const QString& dir)
{
    const QFileInfo info(dir);
    if (info.exists()) {
        return info.isDir() && info.isWritable();
    }
    const QString parent = QFileInfo(dir).path();
    if (parent == dir || !makeUsable(parent)) {
        return false;
    }
    return QDir().mkdir(dir);
}

} // namespace

QString withTrailingSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString pathProblem(const QString& path, const QString& defaultPath)
{
    // The top folder stands for the drive the path lies on.
    QString drive = path.section(QLatin1Char('/'), 0, path.startsWith(QLatin1Char('/')) ? 1 : 0) + QLatin1Char('/');
    if (!path.startsWith(QLatin1Char('/')) || !QFileInfo(drive).isDir()) {
        return QString::asprintf("Drive %s not accessible. Default data path\n%s\nwill be set.",
                                 qUtf8Printable(drive), qUtf8Printable(defaultPath));
    }
    QString dir = path;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    if (!makeUsable(dir)) {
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
