// The satellite status screen on the running firmware replaying rover 3040
// (RoverReplayFixture.h): elevation and azimuth of every tracked satellite
// against RTKLIB's rnx2rtkp, which reports them in its solution status
// (-y 2) for the same epoch of the same recordings, and the summary's
// counts against the satellites rnx2rtkp places above the mask.
#include "GBL_Firmware.h"
#include "IndependentTools.h"
#include "RoverReplayFixture.h"
#include "Status/GBL_GpsStatusTabbed.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the firmware's satellite screen with a separate computation from the same recording.
// One helper runs rnx2rtkp and turns its status file into a map from GPS satellite number to
// azimuth and elevation in degrees. The test then replays the recording and waits until the
// firmware has placed and tracked each satellite of that map. Only then does it open the screen,
// because the list is read just once. The rows are parsed back into the same kind of map, and the
// summary's counts are derived from the expected one.
struct AzElT {
    double azimuth;
    double elevation;
};

// rnx2rtkp's azimuth and elevation (degrees) per satellite at time of week
// `tow` (seconds), single-point, no mask:
//   rnx2rtkp -p 0 -m 0 -y 2 -o sat.pos 30400920.05o 30400920.05n
std::map<int, AzElT> rtklibSatellites(double tow)
{
    // Stays empty when the tool cannot be run; the caller's minimum of five satellites turns that
    // into a failure.
    std::map<int, AzElT> satellites;
    TestSupport::TempDir dir("gbl-rnx2rtkp");
    const std::filesystem::path out = dir / "sat.pos";
    std::string ignored;
    if (!GblTest::runTool({"rnx2rtkp", "-p", "0", "-m", "0", "-y", "2", "-o", out.string(),
                           TestSupport::dataPath(RealBaseline::kRoverFile).string(),
                           TestSupport::dataPath(RealBaseline::kNavFile).string()},
                          {}, ignored)) {
        return satellites;
    }
    // rnx2rtkp names the status file after the solution file with ".stat" added, so sat.pos gives
    // sat.pos.stat.
    std::ifstream stat(out.string() + ".stat");
    for (std::string line; std::getline(stat, line);) {
        // $SAT,week,tow,sat,frq,az,el,...
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            f.push_back(field);
        }
        // The order of the checks matters: the field count guards the indexing up to f[6], and the
        // "$SAT" check keeps std::stod away from other records, where it could throw. Times are
        // matched within 1 ms because both sides are rounded decimals. Taking frequency 1 alone
        // leaves one row per satellite and epoch, and 'G' leaves GPS only.
        if (f.size() > 6 && f[0] == "$SAT" && std::fabs(std::stod(f[2]) - tow) < 0.001 && f[4] == "1" && f[3][0] == 'G') {
            // The system letter is cut off before the conversion: "G07" becomes "07" and then key
            // 7.
            satellites[std::stoi(f[3].substr(1))] = {std::stod(f[5]), std::stod(f[6])};
        }
    }
    return satellites;
}

class SatelliteStatusTest : public GBL::TEST::RoverReplayTest {
protected:
    // The angle format is global and outlives the test, so it is put back here, where it also
    // happens after a failed ASSERT has left the test early.
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::ConfigC::SetFormatAngleHoriz(0);
        RoverReplayTest::TearDown();
    }
    static std::vector<std::string> screenLines()
    {
        return ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines);
    }
    static std::string screenDump() { return GUI::DesktopC::Instance()->GetScreenText().Dump(); }
};

TEST_F(SatelliteStatusTest, TheListAndSummaryShowWhereRtklibPlacesTheSatellites)
{
    if (!GblTest::onPath("rnx2rtkp")) {
        GTEST_SKIP() << "rnx2rtkp (Debian rtklib) is not installed";
    }
    constexpr std::size_t EPOCH = 2;
    // Milliseconds to the seconds rnx2rtkp reports: 345600500 becomes 345600.5. The index is
    // zero-based, so this is the third epoch, and at() throws if the recording is shorter.
    const double tow = m_rover.epochs.at(EPOCH).time.getMilliseconds() * 0.001;
    const std::map<int, AzElT> expected = rtklibSatellites(tow);
    // Without this an empty map would let the wait below succeed at once and the comparison loops
    // check nothing.
    ASSERT_GE(expected.size(), 5u) << "rnx2rtkp placed too few satellites";

    ASSERT_TRUE(startOrbits()) << "the orbits of the first epoch's satellites were not fitted";
    ASSERT_TRUE(replayUpTo(EPOCH)) << "the rover's epochs did not reach the position engine";
    // Until the firmware places and tracks every satellite of the epoch.
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    ASSERT_NE(status, nullptr);
    // The condition is tried again as data is delivered; a status that cannot be read yet counts
    // as not ready rather than as a failure.
    ASSERT_TRUE(deliverUntil([&] {
        CSC::SatelliteStatusT satellites;
        if (status->getSatelliteStatus(satellites) != CPI::RC_OK) {
            return false;
        }
        for (const auto& [prn, azEl] : expected) {
            constexpr uint8_t PLACED_AND_TRACKED = CSC::SatStatT::ELEV_AZIMUTH | CSC::SatStatT::ROVER_MEASURED;
            // Both bits must be set, hence the comparison with the whole mask: a satellite placed
            // but not yet measured would pass a plain non-zero test. The array starts at satellite
            // 1, so G07 is sats[6].
            if ((satellites.sats[prn - 1].flags & PLACED_AND_TRACKED) != PLACED_AND_TRACKED) {
                return false;
            }
        }
        return true;
    }));

    // Set before the screen opens, as the rows are parsed below as plain decimal numbers and
    // compared in degrees.
    GUI::ConfigC::SetFormatAngleHoriz(1); // degrees
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(413));
    GUI::PresentationLoopC::ProcessPending();
    std::map<int, AzElT> shown;
    for (const std::string& line : screenLines()) {
        std::istringstream fields(line);
        int prn = 0;
        double elevation = 0.0, azimuth = 0.0;
        // Titles, headings and other rows that do not start with three numbers fail the extraction
        // and are skipped. The screen has elevation before azimuth, the reverse of the struct's
        // order.
        if (fields >> prn >> elevation >> azimuth) {
            shown[prn] = {azimuth, elevation};
        }
    }
    // Equal sizes, together with the lookup of each expected satellite below, prove that the list
    // has no extra satellite.
    ASSERT_EQ(shown.size(), expected.size()) << screenDump();
    for (const auto& [prn, azEl] : expected) {
        ASSERT_EQ(shown.count(prn), 1u) << "G" << prn << "\n" << screenDump();
        EXPECT_NEAR(shown[prn].elevation, azEl.elevation, 0.1) << "G" << prn;
        EXPECT_NEAR(shown[prn].azimuth, azEl.azimuth, 0.1) << "G" << prn;
    }

    // The summary: every satellite tracked, and those above the engine's mask.
    double mask = 0.0;
    ASSERT_EQ(POS_SAT_GetMinSatElev(&mask), CPI::RC_OK);
    int above = 0;
    for (const auto& [prn, azEl] : expected) {
        // The mask is in radians and the expected elevations in degrees: 0.1745 rad gives about
        // 10, so 10.5 counts. A satellite exactly at the mask does not.
        above += azEl.elevation > mask * 180.0 / std::numbers::pi ? 1 : 0;
    }
    GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_RIGHT);
    GUI::PresentationLoopC::ProcessPending();
    const std::string summary = screenDump();
    // The blanks padding the label are part of the text searched for, so a change of the summary's
    // layout also fails here.
    EXPECT_NE(summary.find("Tracked        : " + std::to_string(expected.size())), std::string::npos) << summary;
    EXPECT_NE(summary.find("Above cut-off  : " + std::to_string(above)), std::string::npos) << summary;
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Common/surveybase/tests/data/satellite-summary.bmp.gz"), "satellite-summary");
}

} // namespace
