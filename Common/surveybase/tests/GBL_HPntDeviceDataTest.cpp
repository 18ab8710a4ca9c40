// The hidden point's device readings in the running firmware: a laser
// range finder (text sentences of form "HV": distance, azimuth,
// inclination) on serial port 1, whose far end is a pseudo-terminal, fills
// the measuring set of the focused line, the slope-distance page and the
// angle-offset page; each reading is taken once and cleared from the store.
#include "GBL_HPntExtAngleOffset.h"
#include "GBL_HPntMeasurement.h"
#include "GBL_HPntSlopeDistance.h"
#include "GblHiddenPointRun.h"
#include "GblSurveyScreen.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"

#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using GBL::HPntMeasurementDlgC;
using GBL::TEST::LINK_PORT;

// Radians per degree. The sentences carry degrees, while the lines and the model hold radians.
constexpr double kHpdDeg = std::numbers::pi / 180.0;
// Added to the measured distance: a reading of 12.5 shows as 12.6 on the distance and chainage
// lines.
constexpr double kHpdDistanceOffset = 0.1;
// In radians. It is added to the azimuth: 45 degrees is 0.7854, so the bearing line shows 0.9854.
constexpr double kHpdAngleOffset = 0.2;
// The range finder's sentences: 12.5 m at an inclination of 10 degrees.
constexpr double kHpdDistance = 12.5;
// Kept in radians for the expected values; the sentence builder divides it back to 10.0 degrees.
constexpr double kHpdInclination = 10.0 * kHpdDeg;

// The range finder's "HV" sentence of azimuth `azimuthDeg`.
std::string hpdSentence(double azimuthDeg)
{
    char body[80];
    // One decimal is printed, so an azimuth with more decimals would be rounded in the sentence
    // and miss the 1e-6 tolerance of the tests.
    std::snprintf(body, sizeof body, "PMDLA,HV,%.1f,M,%.1f,D,%.1f,D", kHpdDistance, azimuthDeg,
                  kHpdInclination / kHpdDeg);
    // Two hexadecimal digits and the terminating zero, which the string concatenation below relies
    // on.
    char digits[3];
    // An NMEA checksum covers the characters between the dollar sign and the asterisk, so it is
    // computed on the bare body before the frame is put round it.
    OWI::NMEA::computeChecksum(reinterpret_cast<const unsigned char*>(body),
                               reinterpret_cast<const unsigned char*>(body + std::strlen(body)), digits);
    return std::string("$") + body + "*" + digits + "\r\n";
}

// Fixture for readings that travel the whole way: run() configures the device and starts the
// application, send() writes a sentence to the pseudo-terminal and lets the firmware deliver it,
// and readingCleared() looks at the port's record afterwards. Sensor state, north direction,
// declination and jobs are shared by the whole process, so TearDown puts them back.
class GblHPntDeviceDataTest : public GBL::TEST::LinkScreenTest {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkScreenTest::SetUp();
        m_sensorWas = ABL::SystemStateC::Instance()->IsSensorActivated();
    }
    void TearDown() override
    {
        // The controllers go first and their pending events are drained, so that nothing on the
        // screen still works with the settings and jobs reset below.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::SettingsC::SetNorthDirectionBase(0);
        GUI::ConfigC::SetDeclinationMagnetic(0.0);
        ABL::SystemStateC::Instance()->SetSensorActivated(m_sensorWas);
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::LinkScreenTest::TearDown();
    }

    static QSC::STA::CorvoStatusControllerC* status()
    {
        return QMN::CorvoSystemAccessorC::getCorvoSystemController()->getCorvoStatusController();
    }

    // The range finder on the link port as the hidden-point device of the
    // stored settings (heights computed, a distance and an angle offset),
    // a job with point A and the application run beside the survey screen.
    GBL::HiddenPtApplicationC* run()
    {
        // This function returns a pointer, so its checks cannot be fatal. A failed step is
        // reported and the run goes on; the tests then assert that the application is not null.
        EXPECT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"Laser Ace 300"));
        GBL::HiddenPtConfigModelC settings;
        // Loading first keeps the fields not set below at their stored or default values when the
        // whole model is written back.
        EXPECT_TRUE(settings.LoadConfigData());
        settings.SetUseDevice(true);
        settings.SetPort(LINK_PORT);
        // Kind 4 is what the model derives for the Laser Ace 300, the device put on the port
        // above.
        settings.SetDeviceKind(4);
        settings.SetComputeHeights(true);
        settings.SetDistanceOffset(kHpdDistanceOffset);
        settings.SetAngleOffsetKind(1);
        settings.SetAngleOffset(kHpdAngleOffset);
        // The settings must be stored before the application starts, since it takes its offsets
        // from the configuration and not from this local model.
        EXPECT_TRUE(settings.StoreConfigData());
        // The job has to be active before point A is stored, because the point goes into the
        // measurement database of the current job.
        EXPECT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("DEVICE"));
        (void)ABL::TEST::storeMeasurement(ABL::TEST::JobFixture::system().GetMeasJobDatabase(false), u"A",
                                          ABL::TEST::measuredAt(48.1 * kHpdDeg, 11.5 * kHpdDeg, 520.0), 1.0);
        EXPECT_NO_FATAL_FAILURE(GBL::TEST::surveyApplicationProposing(u"HPD"));
        return GBL::TEST::runHiddenPoint();
    }

    // Sends a reading of `azimuthDeg` and delivers until `taken` holds.
    bool send(double azimuthDeg, const std::function<bool()>& taken)
    {
        // The write returns before the reading has gone through the firmware, so the caller passes
        // a condition to wait for. That condition must be false beforehand, or the wait could end
        // without the reading.
        m_pty.write(hpdSentence(azimuthDeg));
        return deliverUntil(taken);
    }

    // Whether the port's reading was cleared after it was taken.
    static bool readingCleared()
    {
        QDV::QDV_DATA record;
        // Clearing resets the validity flags but leaves the record in place: the query still has
        // to succeed, with distance and azimuth both marked invalid.
        return status()->getDeviceData(LINK_PORT, record) == CPI::RC_OK && record.distanceValid == 0 &&
               record.azimuthValid == 0;
    }

    bool m_sensorWas = false;
};

// A missing or empty line gives NaN. Comparisons with NaN are false, so a waiting condition built
// on this value stays false until the line shows a number.
double hpdValue(GUI::ComboLineCtrlC* line)
{
    return line != nullptr && !line->IsEmpty() ? ABL::ValueOf(line) : std::nan("");
}

TEST_F(GblHPntDeviceDataTest, AReadingFillsTheSetOfTheFocusedLine)
{
    GBL::HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    ASSERT_TRUE(dialog.IsFollowingDevice());
    ASSERT_DOUBLE_EQ(model.GetAngleOffset(), kHpdAngleOffset) << "the configured angle offset";

    // The height difference uses the raw distance without the distance offset: tan(10 degrees)
    // times 12.5 is about 2.204, whereas 12.6 would give 2.222.
    const double height = std::tan(kHpdInclination) * kHpdDistance;
    struct FilledT {
        long line;
        double value;
    };
    // One reading and its expected effect. The first entry of filled is the one the test waits
    // for, so that list must not be empty; untouched names lines that must keep what they showed
    // before the reading.
    struct CaseT {
        const char* what;
        GBL::HiddenPtMethodT method;
        long focus;
        double azimuthDeg;
        long north; // 1: magnetic north, the declination added
        std::vector<FilledT> filled;
        std::vector<long> untouched;
    };
    constexpr double declination = 0.05;
    // The expected bearing is angle offset plus azimuth, plus the declination for magnetic north,
    // brought back below a full turn. For 350 degrees that is 0.2 + 6.1087 - 6.2832 = 0.0255;
    // towards magnetic north, 0.2 + 0.7854 + 0.05 = 1.0354.
    const CaseT cases[] = {
        {"set A from its bearing line", GBL::HPM_BearingDistance, HPntMeasurementDlgC::LINE_BEARING_A, 45.0, 0,
         {{HPntMeasurementDlgC::LINE_BEARING_A, kHpdAngleOffset + 45.0 * kHpdDeg},
          {HPntMeasurementDlgC::LINE_DISTANCE_A, kHpdDistanceOffset + kHpdDistance},
          {HPntMeasurementDlgC::LINE_HEIGHT_DIFF_A, height}},
         {}},
        {"set B from its point line, past a full turn", GBL::HPM_DoubleBearing, HPntMeasurementDlgC::LINE_POINT_B,
         350.0, 0,
         {{HPntMeasurementDlgC::LINE_BEARING_B, kHpdAngleOffset + 350.0 * kHpdDeg - 2.0 * std::numbers::pi},
          {HPntMeasurementDlgC::LINE_HEIGHT_DIFF_B, height}},
         {HPntMeasurementDlgC::LINE_BEARING_A, HPntMeasurementDlgC::LINE_HEIGHT_DIFF_A}},
        {"towards magnetic north", GBL::HPM_BearingDistance, HPntMeasurementDlgC::LINE_DISTANCE_A, 45.0, 1,
         {{HPntMeasurementDlgC::LINE_BEARING_A, kHpdAngleOffset + 45.0 * kHpdDeg + declination},
          {HPntMeasurementDlgC::LINE_DISTANCE_A, kHpdDistanceOffset + kHpdDistance}},
         {}},
        {"the chainage alone with chainage and offset", GBL::HPM_ChainageOffset, HPntMeasurementDlgC::LINE_CHAINAGE,
         45.0, 0, {{HPntMeasurementDlgC::LINE_CHAINAGE, kHpdDistanceOffset + kHpdDistance}},
         {HPntMeasurementDlgC::LINE_OFFSET, HPntMeasurementDlgC::LINE_HEIGHT_DIFF_A}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        GUI::SettingsC::SetNorthDirectionBase(c.north);
        // Set back to zero for the other rows, so the magnetic case does not carry over into the
        // next one.
        GUI::ConfigC::SetDeclinationMagnetic(c.north == 1 ? declination : 0.0);
        model.SetMethod(c.method);
        // Both sets are emptied between rows. Otherwise a bearing left by an earlier row could
        // meet the waiting condition before the new reading arrives.
        for (long set : {0L, 1L}) {
            model.GetSet(set) = GBL::HiddenPtSetT{};
        }
        model.SetChainage(0.0);
        model.SetOffset(0.0);
        // The order matters: the lines are rebuilt for the method just set, then filled from the
        // emptied model, and the focus comes last because it must land on a line that exists for
        // this method.
        dialog.RebuildLines();
        dialog.FillFromModel();
        dialog.FocusLine(c.focus);
        // The focused line decides which set receives the reading, so a focus that landed
        // elsewhere would make the rest of the row meaningless.
        ASSERT_EQ(dialog.GetFocusedLine(), c.focus);
        // Taken after the refill and before the reading, so a difference found later can be put
        // down to the reading.
        std::vector<double> before;
        for (long line : c.untouched) {
            before.push_back(hpdValue(dialog.GetLine(line)));
        }
        const FilledT& first = c.filled.front();
        ASSERT_TRUE(send(c.azimuthDeg, [&] {
            return std::fabs(hpdValue(dialog.GetLine(first.line)) - first.value) < 1e-6;
        })) << "line " << first.line << " shows " << hpdValue(dialog.GetLine(first.line));
        // No further delivery happens here: once the first line has its value, the others must
        // have been filled by the same reading.
        for (const FilledT& f : c.filled) {
            EXPECT_NEAR(hpdValue(dialog.GetLine(f.line)), f.value, 1e-6) << "line " << f.line;
        }
        for (std::size_t k = 0; k < c.untouched.size(); ++k) {
            const double now = hpdValue(dialog.GetLine(c.untouched[k]));
            // NaN is not equal to itself, so a line that was empty before and after needs its own
            // test to count as unchanged.
            EXPECT_TRUE(now == before[k] || (std::isnan(now) && std::isnan(before[k])))
                << "line " << c.untouched[k] << " changed to " << now;
        }
        EXPECT_TRUE(readingCleared()) << "taken once";
        EXPECT_EQ(GBL::TEST::tokenText(GBL::HPntDeviceDataC::TOK_DEVICE_DATA), message());
    }

    // A line whose value came from a page keeps it.
    model.SetMethod(GBL::HPM_BearingDistance);
    dialog.RebuildLines();
    dialog.FillFromModel();
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 7.0);
    // This marks the distance as a value supplied by a page. The reading of 90 degrees must then
    // change the bearing to 0.2 + 1.5708 = 1.7708 and leave the 7.0, which would otherwise become
    // 12.6.
    dialog.SetLineFocusUnable(HPntMeasurementDlgC::LINE_DISTANCE_A);
    dialog.FocusLine(HPntMeasurementDlgC::LINE_BEARING_A);
    ASSERT_TRUE(send(90.0, [&] {
        return std::fabs(hpdValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A)) -
                         (kHpdAngleOffset + 90.0 * kHpdDeg)) < 1e-6;
    }));
    EXPECT_DOUBLE_EQ(hpdValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A)), 7.0);
}

// A page over the measurement takes the reading alone: the slope-distance
// page reduces it, the measurement's lines stay; F1 keeps the reduction.
TEST_F(GblHPntDeviceDataTest, TheSlopeDistancePageTakesTheReadingAlone)
{
    GBL::HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();
    // A value no reading here can produce, so it shows at the end whether the dialog under the
    // page was touched.
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 3.0);
    dialog.FocusLine(HPntMeasurementDlgC::LINE_DISTANCE_A);
    GBL::TEST::pressKeys({GUI::KEY_F5});
    // The cast gives null both when F5 opened nothing and when it opened a different controller,
    // so the assertion covers both.
    auto* page = dynamic_cast<GBL::SlopeDistanceCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_SLOPE_A));
    ASSERT_NE(page, nullptr);
    GBL::SlopeDistanceDlgC& slope = *page->GetSlopeDialog();

    // The page treats offset plus measured distance as the horizontal distance, 12.6, and derives
    // the slope from it: 12.6 / cos(10 degrees) is about 12.794. Its height difference therefore
    // includes the offset and is about 2.222, unlike the 2.204 the measurement's own line gets.
    const double horizontal = kHpdDistanceOffset + kHpdDistance;
    const double slopeDistance = horizontal / std::cos(kHpdInclination);
    ASSERT_TRUE(send(45.0, [&] {
        return std::fabs(hpdValue(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_HORIZONTAL)) - horizontal) < 1e-6;
    }));
    EXPECT_NEAR(hpdValue(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_ELEVATION)), kHpdInclination, 1e-9);
    // The grade is a plain ratio, about 0.1763 for 10 degrees, and not a percentage.
    EXPECT_NEAR(hpdValue(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_GRADE)), std::tan(kHpdInclination), 1e-9);
    EXPECT_NEAR(hpdValue(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_SLOPE)), slopeDistance, 1e-6);
    EXPECT_NEAR(hpdValue(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_HEIGHT_DIFF)),
                std::sin(kHpdInclination) * slopeDistance, 1e-6);
    EXPECT_TRUE(readingCleared());
    EXPECT_DOUBLE_EQ(hpdValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A)), 3.0)
        << "the measurement under the page took nothing";
    // Empty and zero both count as an untouched bearing; a reading taken here would have shown
    // 0.9854.
    EXPECT_TRUE(std::isnan(hpdValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A))) ||
                hpdValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A)) == 0.0);

    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_SLOPE_A), nullptr);
    // Set 0 belongs to point A, whose slope page was opened. F1 closes the page and must leave the
    // reduced values in this set.
    const GBL::HiddenPtSetT& set = app->GetHiddenPtModel()->GetSet(0);
    EXPECT_NEAR(set.horizDistance, horizontal, 1e-6);
    EXPECT_NEAR(set.slopeDistance, slopeDistance, 1e-6);
    EXPECT_NEAR(set.elevationAngle, kHpdInclination, 1e-9);
    EXPECT_EQ(set.distanceKind, 1);
}

// The angle-offset page (an offset of the settings) takes the device's
// azimuth as the angle.
TEST_F(GblHPntDeviceDataTest, TheAngleOffsetPageTakesTheDevicesAzimuth)
{
    GBL::HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    // F2 opens the angle-offset page from the point line, so the focus has to be there before the
    // key is pressed.
    measurement.GetMeasurementDialog()->FocusLine(HPntMeasurementDlgC::LINE_POINT_A);
    GBL::TEST::pressKeys({GUI::KEY_F2});
    auto* page = dynamic_cast<GBL::HPntExtAngleOffsetCtrlC*>(
        measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET));
    ASSERT_NE(page, nullptr) << GBL::TEST::screenDump();
    GUI::ComboLineCtrlC* angle = page->GetAngleOffsetDialog()->GetAngleLine();
    // The page shows the bare azimuth, 6.1087 for 350 degrees. The configured offset of 0.2 is not
    // added, since this angle is itself going to be the offset.
    ASSERT_TRUE(send(350.0, [&] { return std::fabs(hpdValue(angle) - 350.0 * kHpdDeg) < 1e-6; }))
        << hpdValue(angle);
    EXPECT_TRUE(readingCleared());
    GBL::TEST::pressKeys({GUI::KEY_F1});
    // F1 replaces the 0.2 from the settings with the measured angle in the model.
    EXPECT_NEAR(app->GetHiddenPtModel()->GetAngleOffset(), 350.0 * kHpdDeg, 1e-6);
}

// News of another sensor's port (a meteo sensor's record) is neither taken
// nor cleared: that reading belongs to its own readers.
TEST_F(GblHPntDeviceDataTest, AnotherSensorsReadingIsLeftToItsReaders)
{
    GBL::HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    // The port next to the link port, so the record added here does not collide with the range
    // finder's.
    constexpr unsigned short METEO_PORT = LINK_PORT + 1;
    ASSERT_EQ(status()->addDataInterface(METEO_PORT, QDV::QDV_DATA::KIND_METEO), CPI::RC_OK);
    // Emptied beforehand, so that an empty message at the end proves the notification produced
    // none.
    GUI::DesktopC::Instance()->MessageClear();
    // The news is raised by hand, with no sentence sent, and the pending events are then processed
    // so the dialog has had its chance to react before the record is examined.
    status()->getDataDeviceSubject()->notify(METEO_PORT, 0);
    GUI::PresentationLoopC::ProcessPending();
    QDV::QDV_DATA meteo;
    ASSERT_EQ(status()->getDeviceData(METEO_PORT, meteo), CPI::RC_OK);
    EXPECT_EQ(meteo.kind, QDV::QDV_DATA::KIND_METEO) << "not cleared";
    EXPECT_TRUE(GUI::DesktopC::Instance()->GetMessage().IsEmpty());
    (void)status()->removeDataInterface(METEO_PORT); // the test's record goes
    // Foreign news must not end the dialog's own subscription either.
    EXPECT_TRUE(dialog.IsFollowingDevice());
}

} // namespace
