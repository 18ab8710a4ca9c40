#include "HostState.h"

#include "PathCheck.h"
#include "SimProfile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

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

void CSimHostState::loadFromProfile(QWidget* messageParent)
{
    defaultRoot = defaultDataRoot();
    defaultPcCardPath = defaultRoot + QLatin1String("CF Card/");
    defaultMacroPath = defaultRoot;

    const struct {
        const char* key;
        QString* value;
        const QString* defaultValue;
    } paths[] = {
        {"DeviceRootPathRelease", &dataRoot, &defaultRoot},
        {"PCCardPathRelease", &pcCardPath, &defaultPcCardPath},
        {"MacroPath", &macroPath, &defaultMacroPath},
    };
    for (const auto& path : paths) {
        *path.value = checkedPathOrDefault(
            withTrailingSeparator(CSimProfile::getString(CSimProfile::CONFIGURATION, path.key, *path.defaultValue)),
            *path.defaultValue, messageParent);
    }
    BSS::HAL::PathMapC::setRootPath(dataRoot.toLocal8Bit().constData());
    BSS::HAL::PathMapC::setCFCardPath(pcCardPath.toLocal8Bit().constData());

    screenShotPath = withTrailingSeparator(
        CSimProfile::getString(CSimProfile::CONFIGURATION, "ScreenShotPath", withTrailingSeparator(QDir::tempPath())));
    measDataOn = CSimProfile::getInt(CSimProfile::CONFIGURATION, "bMeasDataOn", 0);
    showWarning = CSimProfile::getInt(CSimProfile::CONFIGURATION, "bSimShowWarning", 1) == 1;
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
