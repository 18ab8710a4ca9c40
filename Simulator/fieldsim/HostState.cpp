/*
 * Loads the host's paths and switches from the profile into one shared object and writes them
 * back. Loading first works out the defaults, then runs three folders through the path check,
 * which also makes missing folders, and at the end hands two of them to the drive map. Saving uses
 * the same keys, so a default that replaced an unusable folder is what gets stored.
 */
#include "HostState.h"

#include "HostDisplay.h"
#include "PathCheck.h"
#include "SimProfile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

CSimHostState& CSimHostState::instance()
{
    static CSimHostState state;
    return state;
}

QString CSimHostState::defaultDataRoot()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        return QDir::homePath() + QLatin1String("/SURVEYZENTO/SIM/");
    }
    return withTrailingSeparator(documents) + QLatin1String("SystemZento/GPSZento/");
}

QString CSimHostState::loadFromProfile(QWidget* messageParent)
{
    defaultRoot = defaultDataRoot();
    // Built on the root just set: documents in /home/u/Documents give
    // /home/u/Documents/SystemZento/GPSZento/CF Card/.
    defaultPcCardPath = defaultRoot + QLatin1String("CF Card/");
    defaultMacroPath = defaultRoot;
    // Taken as stored, without the folder check the three paths below go through.
    screenShotPath = withTrailingSeparator(
        CSimProfile::getString(CSimProfile::CONFIGURATION, "ScreenShotPath", withTrailingSeparator(QDir::tempPath())));
    measDataOn = CSimProfile::getInt(CSimProfile::CONFIGURATION, "bMeasDataOn", 0);
    // Only 1 switches the warning on; a stored 2 reads as off.
    showWarning = CSimProfile::getInt(CSimProfile::CONFIGURATION, "bSimShowWarning", 1) == 1;

    const struct {
        const char* key;
        const char* name;
        QString* value;
        const QString* defaultValue;
    } paths[] = {
        {"DeviceRootPathRelease", "data folder", &dataRoot, &defaultRoot},
        {"PCCardPathRelease", "PC card folder", &pcCardPath, &defaultPcCardPath},
        {"MacroPath", "macro folder", &macroPath, &defaultMacroPath},
    };
    QString failure;
    for (const auto& path : paths) {
        // Read even after a failure, so that a later save would not write empty paths over the
        // profile.
        const QString stored = withTrailingSeparator(
            CSimProfile::getString(CSimProfile::CONFIGURATION, path.key, *path.defaultValue));
        *path.value = stored;
        if (!failure.isEmpty()) {
            continue; // the program ends: nothing more is checked or made
        }
        const QString problem = pathProblem(stored, *path.defaultValue);
        if (problem.isEmpty()) {
            continue;
        }
        // An empty answer means that the default exists by now, because the check creates what is
        // missing.
        const QString defaultProblem = folderProblem(*path.defaultValue);
        const QString name = QString::fromLatin1(path.name);
        if (defaultProblem.isEmpty()) {
            // The stored folder gives way to the default, which can be used.
            CHostDisplay::warn(messageParent, QApplication::applicationDisplayName(), problem);
            *path.value = *path.defaultValue;
        } else if (stored == *path.defaultValue) {
            // The three texts go in at once, so a percent sign in a folder name is not taken for a
            // placeholder.
            failure = QStringLiteral("the %1 %2 %3").arg(name, stored, defaultProblem);
        } else {
            failure = QStringLiteral("the %1 %2 cannot be used, and its default %3 %4")
                          .arg(name, stored, *path.defaultValue, defaultProblem);
        }
    }
    if (!failure.isEmpty()) {
        return failure;
    }
    // Reached only when no folder failed for good; a failure leaves the drive map untouched.
    BSS::HAL::PathMapC::setRootPath(dataRoot.toLocal8Bit().constData());
    BSS::HAL::PathMapC::setCFCardPath(pcCardPath.toLocal8Bit().constData());

    return {};
}

void CSimHostState::saveToProfile() const
{
    CSimProfile::writeString(CSimProfile::CONFIGURATION, "DeviceRootPathRelease", dataRoot);
    CSimProfile::writeString(CSimProfile::CONFIGURATION, "PCCardPathRelease", pcCardPath);
    CSimProfile::writeString(CSimProfile::CONFIGURATION, "MacroPath", macroPath);
    CSimProfile::writeString(CSimProfile::CONFIGURATION, "ScreenShotPath", screenShotPath);
    CSimProfile::writeInt(CSimProfile::CONFIGURATION, "bMeasDataOn", measDataOn);
    CSimProfile::writeInt(CSimProfile::CONFIGURATION, "bSimShowWarning", showWarning ? 1 : 0);
}
