// The host's settings round-trip through QSettings under their
// organisation, application, sections and keys, with their defaults.
#include "HostFixture.h"

#include "ComLineInfo.h"
#include "HostDialogs.h"
#include "HostState.h"
#include "PathCheck.h"
#include "SimProfile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>

namespace {

// Checks how stored or typed text becomes usable values and goes back again. The profile tests
// load a CSimHostState, compare its fields, save it, and read the result through a separate
// QSettings object or a second state; loading also sets the static paths of PathMapC. The other
// tests take one conversion each: a path to its problem text, ten numbers to a window placement, a
// radio index to a sensor code, and arguments to switches.
class Settings : public HostFixture {
protected:
    // Both names must match those CSimHostState uses, or each side would read and write a store
    // the other never sees. QSettings cannot be copied; returning it by value works because the
    // object is built directly in the caller.
    static QSettings profile() { return QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator")); }
};

TEST_F(Settings, DefaultsAreUsedWithoutStoredValuesAndWrittenBackUnderThePartsKeys)
{
    CSimHostState state;
    // An empty text means that the load had no path problem to report.
    EXPECT_EQ(state.loadFromProfile(nullptr), QString());
    const QString root = QString::fromStdString(m_dir) + QStringLiteral("/Documents/SystemZento/GPSZento/");
    EXPECT_EQ(CSimHostState::defaultDataRoot(), root);
    EXPECT_EQ(state.dataRoot, root);
    EXPECT_EQ(state.pcCardPath, root + QStringLiteral("CF Card/"));
    EXPECT_EQ(state.macroPath, root);
    EXPECT_EQ(state.screenShotPath, withTrailingSeparator(QDir::tempPath()));
    EXPECT_TRUE(state.showWarning);
    EXPECT_EQ(state.measDataOn, 0);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("CF Card")).isDir()); // created by the path check
    // The path map keeps the paths as local 8-bit text, so they are converted back before the
    // comparison.
    EXPECT_EQ(QString::fromLocal8Bit(BSS::HAL::PathMapC::szRootPath), root);
    EXPECT_EQ(QString::fromLocal8Bit(BSS::HAL::PathMapC::getCFCardPath()), root + QStringLiteral("CF Card/"));

    state.saveToProfile();
    QSettings stored = profile();
    EXPECT_EQ(stored.value(QStringLiteral("Configuration/DeviceRootPathRelease")).toString(), root);
    EXPECT_EQ(stored.value(QStringLiteral("Configuration/PCCardPathRelease")).toString(), root + QStringLiteral("CF Card/"));
    EXPECT_EQ(stored.value(QStringLiteral("Configuration/MacroPath")).toString(), root);
    EXPECT_EQ(stored.value(QStringLiteral("Configuration/ScreenShotPath")).toString(), state.screenShotPath);
    EXPECT_EQ(stored.value(QStringLiteral("Configuration/bMeasDataOn")).toInt(), 0);
    EXPECT_EQ(stored.value(QStringLiteral("Configuration/bSimShowWarning")).toInt(), 1);
}

TEST_F(Settings, StoredValuesComeBackAndPathsGetTheirSeparator)
{
    {
        // The block destroys this object before the load, which writes out its pending changes.
        QSettings stored = profile();
        stored.setValue(QStringLiteral("Configuration/DeviceRootPathRelease"), qpath("devices"));
        // Already ends in a separator and must come back unchanged, while "devices" comes back as
        // "devices/".
        stored.setValue(QStringLiteral("Configuration/PCCardPathRelease"), qpath("card/"));
        stored.setValue(QStringLiteral("Configuration/MacroPath"), qpath("macros"));
        stored.setValue(QStringLiteral("Configuration/ScreenShotPath"), qpath("shots"));
        stored.setValue(QStringLiteral("Configuration/bMeasDataOn"), 1);
        stored.setValue(QStringLiteral("Configuration/bSimShowWarning"), 2); // only 1 means yes
    }
    CSimHostState state;
    EXPECT_EQ(state.loadFromProfile(nullptr), QString());
    EXPECT_EQ(state.dataRoot, qpath("devices/"));
    EXPECT_EQ(state.pcCardPath, qpath("card/"));
    EXPECT_EQ(state.macroPath, qpath("macros/"));
    EXPECT_EQ(state.screenShotPath, qpath("shots/"));
    EXPECT_EQ(state.measDataOn, 1);
    EXPECT_FALSE(state.showWarning);

    state.saveToProfile();
    CSimHostState again;
    EXPECT_EQ(again.loadFromProfile(nullptr), QString());
    EXPECT_EQ(again.dataRoot, state.dataRoot);
    EXPECT_EQ(again.measDataOn, 1);
    // The stored 2 was read as no, so saving turns it into 0.
    EXPECT_EQ(profile().value(QStringLiteral("Configuration/bSimShowWarning")).toInt(), 0);
}

TEST_F(Settings, PathCheckNamesTheMissingDriveOrTheUnusablePath)
{
    const QString fallback = qpath("default/");
    // An empty answer means the path is usable. The missing folders a, b and c are created on the
    // way, as the next check shows.
    EXPECT_TRUE(pathProblem(qpath("a/b/c/"), fallback).isEmpty());
    EXPECT_TRUE(QFileInfo(qpath("a/b/c")).isDir());
    // The first component counts as the drive: the message names /no-such-drive-here/ and leaves
    // out sim/.
    EXPECT_EQ(pathProblem(QStringLiteral("/no-such-drive-here/sim/"), fallback),
              QStringLiteral("Drive /no-such-drive-here/ not accessible. Default data path\n") + fallback +
                  QStringLiteral("\nwill be set."));
    EXPECT_TRUE(pathProblem(QStringLiteral("relative/sim/"), fallback).startsWith(QStringLiteral("Drive ")));
    {
        // The temporary stream closes at the end of the statement, leaving a plain file where a
        // folder is wanted. Its parent exists, so the message below names the whole path and not a
        // drive.
        std::ofstream(path("file")) << "x";
    }
    EXPECT_EQ(pathProblem(qpath("file/"), fallback),
              QStringLiteral("Path\n") + qpath("file/") + QStringLiteral("\nnot accessible. Default data path\n") +
                  fallback + QStringLiteral("\nwill be set."));
}

TEST_F(Settings, PlacementNeedsAllTenNumbers)
{
    // The first number holds the flags and the last four the rectangle, so left is 10 and bottom
    // is 620.
    const auto placement = WindowPlacementT::parse(QStringLiteral("2,3,-1,-1,-8,-8,10,20,410,620"));
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->flags, 2u);
    EXPECT_EQ(placement->left, 10);
    EXPECT_EQ(placement->bottom, 620);
    EXPECT_EQ(placement->format(), QStringLiteral("2,3,-1,-1,-8,-8,10,20,410,620"));
    // Nine numbers, a tenth that is no number, and an empty text each give no placement at all
    // rather than a partly filled one.
    EXPECT_FALSE(WindowPlacementT::parse(QStringLiteral("2,3,-1,-1,-8,-8,10,20,410")).has_value());
    EXPECT_FALSE(WindowPlacementT::parse(QStringLiteral("2,3,-1,-1,-8,-8,10,20,410,x")).has_value());
    EXPECT_FALSE(WindowPlacementT::parse(QString()).has_value());

    // A window's geometry goes out and comes back as the same rectangle.
    const QRect normal(10, 20, 400, 600);
    const auto back = WindowPlacementT::parse(WindowPlacementT::of(true, normal).format());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->flags, WindowPlacementT::FLAG_MAXIMISED);
    // The right edge is left plus width, 10 + 400 = 410. QRect::right() would give 409, so
    // converting back must not take the edge as the last pixel.
    EXPECT_EQ(back->right, 410);
    EXPECT_EQ(back->normalGeometry(), normal);
}

TEST_F(Settings, SensorTypeRadiosMapToTheirCodes)
{
    // The position is the radio index and the value its code. The codes jump after 3, so index 4
    // stands for 10 and index 5 for 11.
    const int codes[] = {0, 1, 2, 3, 10, 11};
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(CDlgSensorType::sensorTypeOfIndex(index), codes[index]);
        EXPECT_EQ(CDlgSensorType::indexOfSensorType(codes[index]), index);
    }
    // Code 4 lies in that gap and gives index 0, the same answer as the valid code 0.
    EXPECT_EQ(CDlgSensorType::indexOfSensorType(4), 0); // unknown codes select the first
}

TEST(CommandLine, SwitchesAreFoundWithoutRegardToCaseAfterASlashOrDash)
{
    struct Case {
        QStringList arguments;
        bool beepOff, autoStart, autoStop;
    };
    // The second row shows that a bare word counts as a switch too. In the last row a double dash
    // and the shortened "/beep" match nothing, and the file name is passed over.
    const Case cases[] = {
        {{}, false, false, false},
        {{QStringLiteral("/beepoff"), QStringLiteral("-AutoStart"), QStringLiteral("AUTOSTOP")}, true, true, true},
        {{QStringLiteral("/autostop")}, false, false, true},
        {{QStringLiteral("job.txt"), QStringLiteral("--autostart"), QStringLiteral("/beep")}, false, false, false},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that no switch carries over from the row before.
        CComLineInfo info;
        info.parse(c.arguments);
        EXPECT_EQ(info.beepOff, c.beepOff) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(info.autoStart, c.autoStart) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(info.autoStop, c.autoStop) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
