// The info lines of the measuring screens over the running firmware: made
// by id through the framework, bound to a survey model, driven by keys and
// by the model's notifications.
#include "GblAntennaFixture.h"

#include "GBL_AntennaHeightCtrl.h"
#include "GBL_AtmosCtrl.h"
#include "GBL_DOPCtrl.h"
#include "GBL_HeightCtrl.h"
#include "GBL_SurveyModel.h"
#include "GBL_TimeAtPtCtrl.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_TransformationSet.h"
#include "SDI_Position.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/tests/AblUtm32.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace GblInfoLineTests {

using GBL::SurveyModelC;

constexpr double DEG = std::numbers::pi / 180.0;

// Lines of one test share one reference-counted survey model, so a change made through the model
// or one line can be checked on the others. A line passed to Show belongs to the page and must not
// be deleted by the test.
class InfoLineTest : public GBL::TEST::AntennaFirmwareTest {
protected:
    void TearDown() override
    {
        // The applications are destroyed and the queue is run out while the test's hold still
        // keeps the model alive; only then is that hold given up.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        if (m_model != nullptr) {
            m_model->Release();
        }
        AntennaFirmwareTest::TearDown();
    }

    // Line `id` made by the framework and bound to the test's model.
    template <class Line>
    Line* BoundLine(long id)
    {
        // The cast also checks that the id yields the expected class, since a line of another type
        // comes out as null.
        auto* line = dynamic_cast<Line*>(ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id));
        EXPECT_NE(line, nullptr) << id;
        EXPECT_TRUE(line->SetModel(Model()));
        Show(line); // the page owns it
        return line;
    }
    SurveyModelC* Model()
    {
        // Made on first use, so a test that never asks has no model and TearDown has nothing to
        // release.
        if (m_model == nullptr) {
            m_model = new SurveyModelC;
            m_model->AddRef(); // the test's hold
        }
        return m_model;
    }
    void RestartFirmware()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        // The old thread must be joined first: assigning a new one to a std::thread that is still
        // joinable ends the program.
        QMN::TEST::stopFirmwareAndJoin(m_firmware);
        m_firmware = std::thread(mainFirmware);
        // The running state alone is not enough; a heartbeat must have been counted too. A failed
        // ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(TestSupport::eventually([] {
            const auto status = QMN::FirmwareStatusC::get();
            return status.state == QMN::FirmwareStateT::RUNNING && status.heartbeats > 0;
        }));
    }

    SurveyModelC* m_model = nullptr;
};

TEST_F(InfoLineTest, AStaticAntennaHeightTypedOnLine200IsInTheModelAtOnceAndSurvivesARestart)
{
    ASSERT_NO_FATAL_FAILURE(Configure(u"AX30 Pole", 2.0f));
    SDI::GPSAntHeightC slant;
    slant.SetHeight(1.25f, false); // a slant height: its type stays
    Model()->SetStaticAntHeight(slant);
    auto* line = BoundLine<GBL::AntennaHtStatCtrlC>(200);
    auto* other = new GUI::ModelC;
    EXPECT_FALSE(line->SetModel(other)) << "only a survey model binds it";
    other->Release(); // refused: still the test's
    EXPECT_EQ(line->GetModel(), Model());
    EXPECT_EQ(line->GetValueInputCtrl()->GetValueStd(), 1.25);

    // The keys are only posted here; they reach the line when ProcessPending runs after Enter.
    for (const char c : std::string("1.5")) {
        GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(c));
    }
    GUI::PresentationLoopC::PostKey(GUI::KEY_ENTER);
    GUI::PresentationLoopC::ProcessPending();
    // Both start with values other than the expected ones, so a GetHeight that wrote nothing would
    // be noticed.
    float height = 0.0f;
    bool vertical = true;
    Model()->GetStaticAntHeight().GetHeight(height, vertical);
    EXPECT_EQ(height, 1.5f);
    EXPECT_FALSE(vertical);
    EXPECT_FALSE(line->GetChangedByUser());

    // The height is read again from a newly started firmware, which shows that it was stored and
    // not just held by the old run.
    ASSERT_NO_FATAL_FAILURE(RestartFirmware());
    const QCF::AntennaConfigC item = Configured();
    EXPECT_EQ(item.getStaticHeight().height, 1.5f);
    EXPECT_FALSE(item.getStaticHeight().vertical);
    EXPECT_EQ(item.getMovingHeight().height, 2.0f) << "the moving height is line 201's";
    EXPECT_EQ(std::u16string(item.getRoverAntennaName()), u"AX30 Pole");
}

TEST_F(InfoLineTest, WeatherLinesSwitchOnTheWeatherDataWhenBoundAndWriteOnlyTheModel)
{
    const struct {
        long id;
        double (SurveyModelC::*get)() const;
        double fresh; // shown before binding
    } rows[] = {{202, &SurveyModelC::GetAtmosPressure, 1013.0},
                {208, &SurveyModelC::GetRelHumidity, -1.0},
                {210, &SurveyModelC::GetTempDry, 20.0},
                {211, &SurveyModelC::GetTempWet, 20.0}};
    for (const auto& row : rows) {
        auto* line = dynamic_cast<GBL::AtmosCtrlBaseC*>(ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(row.id));
        ASSERT_NE(line, nullptr) << row.id;
        if (row.fresh >= 0.0) {
            EXPECT_EQ(line->GetValueInputCtrl()->GetValueStd(), row.fresh) << row.id;
        }
        // A new model for each row, as one already bound to an earlier line would have its weather
        // data switched on. The test takes no hold of its own, so the model must not be used once
        // the line is deleted.
        auto* model = new SurveyModelC;
        EXPECT_FALSE(model->AtmosDataIncluded());
        ASSERT_TRUE(line->SetModel(model));
        EXPECT_TRUE(model->AtmosDataIncluded()) << row.id << ": bound, the point carries weather values";
        EXPECT_EQ(line->GetValueInputCtrl()->GetValueStd(), (model->*row.get)()) << row.id;
        // Setting the value, marking it as the user's and sending EV_ENTERED stands in for typed
        // input; the model is expected to have the value as soon as Notify returns.
        line->GetValueInputCtrl()->SetValueStd(42.0);
        line->SetChangedByUser(true);
        line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_ENTERED, static_cast<unsigned long>(row.id));
        EXPECT_EQ((model->*row.get)(), 42.0) << row.id;
        delete line; // lets the model go
    }
}

TEST_F(InfoLineTest, DOPLinesAreEmptyUntilTheDataCarriesDOPs)
{
    auto* pdop = BoundLine<GBL::PDOPCtrlC>(206);
    auto* vdop = BoundLine<GBL::VDOPCtrlC>(213);
    EXPECT_TRUE(pdop->GetValueInputCtrl()->IsEmpty());
    SDI::GPSMeasDataC data;
    SDI::GPSDOPsImplC dops;
    // The stored 12 and 19 are shown as 1.2 and 1.9, and PDOP is the root of the sum of their
    // squares: sqrt(1.44 + 3.61), about 2.247.
    dops.hdop = 12; // tenths
    dops.vdop = 19;
    data.GetImpl()->setDOPs(dops);
    Model()->SetMeasData(data);
    EXPECT_NEAR(pdop->GetValueInputCtrl()->GetValueStd(), std::hypot(1.2, 1.9), 1e-12);
    EXPECT_NEAR(vdop->GetValueInputCtrl()->GetValueStd(), 1.9, 1e-12);
    // Data without DOPs must empty the line again and not leave the last value standing.
    Model()->SetMeasData(SDI::GPSMeasDataC());
    EXPECT_TRUE(pdop->GetValueInputCtrl()->IsEmpty());
}

// The seconds a time line shows (its value is a modified Julian date).
double ShownSeconds(GBL::TimeAtPtCtrlC* line)
{
    const double mjd = static_cast<GUI::EditTimeCtrlC*>(line->GetInputCtrl())->GetValue();
    // Durations use the same scale, counted from the GPS epoch: 61.5 s is stored as the epoch plus
    // 61.5 / 86400 days. A double of this size resolves less than a microsecond, well inside the
    // 0.001 s tolerance.
    return (mjd - BSS::TIM::ModJulC::GPS_EPOCH_MJD) * 86400.0;
}

TEST_F(InfoLineTest, Line212ShowsTheStartTimeThenTheTimeLeftThenTheOccupationTime)
{
    // The line's text and state depend on modifier, survey state and measured data together, so
    // the test changes them one after another and calls OnTimeChanged after each change to refresh
    // the line.
    Model()->SetSurveyModifier(ABL::SurveyModelC::SM_TimedStart);
    BSS::TIM::GpsTimeC now;
    now.setFromCurrentTime();
    ASSERT_TRUE(now.toTimeBase(BSS::TIM::TB_LOCAL));
    const BSS::TIM::GpsC start(now.getWeek(), now.getMilliseconds() + 3600000); // an hour from now
    Model()->SetStartTime(start);
    auto* line = BoundLine<GBL::TimeAtPtCtrlC>(212);

    Model()->SetSurveyState(GBL::SS_Ready);
    Model()->OnTimeChanged();
    EXPECT_EQ(line->GetTextCtrl()->GetTextStr(), StringC(0, GBL::TimeAtPtCtrlC::TOK_START_TIME));
    EXPECT_EQ(line->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_FALSE(line->IsInvisible());
    // The expected value is rebuilt from start's own week and milliseconds, with 604800 seconds to
    // a week.
    EXPECT_NEAR(ShownSeconds(line), (start.getWeek() * 604800.0 + start.getMilliseconds() / 1000.0), 0.001);

    // Occupying with the start still ahead turns the line into a countdown that cannot take the
    // focus, whereas the start time before could be edited.
    Model()->SetSurveyState(GBL::SS_Occupying);
    Model()->OnTimeChanged();
    EXPECT_EQ(line->GetTextCtrl()->GetTextStr(), StringC(0, GBL::TimeAtPtCtrlC::TOK_TIME_TO_WAIT));
    EXPECT_EQ(line->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    const double left = ShownSeconds(line);
    EXPECT_LE(left, 3600.0);
    EXPECT_GT(left, 3000.0) << "the time left of the hour (however slow this machine)";

    SDI::GPSMeasDataC occupied;
    // 61500 ms. Once the data carries an occupation time it replaces the countdown, although the
    // start time is still ahead.
    occupied.GetImpl()->occupationTime = BSS::TIM::GpsC(0, 61500);
    Model()->SetMeasData(occupied);
    Model()->OnTimeChanged();
    EXPECT_EQ(line->GetTextCtrl()->GetTextStr(), StringC(0, GBL::TimeAtPtCtrlC::TOK_OCCUPATION_TIME));
    EXPECT_NEAR(ShownSeconds(line), 61.5, 0.001);

    Model()->SetSurveyModifier(ABL::SurveyModelC::SM_Instant);
    Model()->OnTimeChanged();
    EXPECT_TRUE(line->IsInvisible()) << "an instantaneous occupation has no time";
}

// The height PROJ gives in ABL::TEST::Utm32OnHayford.
double projHeight(double latitude, double longitude, double height)
{
    return ABL::TEST::ProjUtm32OnHayford(latitude * DEG, longitude * DEG, height).xyz.z;
}

// Takes degrees and turns them into radians; the height goes through as given.
SDI::PositionC wgs84(double latitude, double longitude, double height)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{2}));
    position.SetCoords(SDI::CoordinatePointC(latitude * DEG, longitude * DEG, height));
    return position;
}

class HeightLineTest : public InfoLineTest {
protected:
    void TearDown() override
    {
        // The active system outlives the temporary object it was set through, so it is taken away
        // here or the next test would start with it.
        CVT::ActiveCoordSysC().Uninitialize();
        InfoLineTest::TearDown();
    }
    double Shown(GBL::HeightCtrlC* line) { return line->GetValueInputCtrl()->GetValueStd(); }
};

TEST_F(HeightLineTest, Line215ShowsTheLocalHeightOfAUtmSystemAsPROJComputesIt)
{
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnHayford());
    auto* line = BoundLine<GBL::HeightCtrlC>(215);
    EXPECT_TRUE(line->GetValueInputCtrl()->IsEmpty()) << "nothing before the first position";
    const struct {
        double latitude, longitude, height;
    } rows[] = {{47.0, 8.5, 400.0}, {48.1, 9.2, 1200.0}, {46.2, 7.1, 0.0}, {45.0, 9.0, -30.5}};
    for (const auto& row : rows) {
        Model()->SetPosition(wgs84(row.latitude, row.longitude, row.height));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_NEAR(Shown(line), projHeight(row.latitude, row.longitude, row.height), 0.0005)
            << row.latitude << " " << row.longitude;
    }

    // A new position whose height equals the shown local height to the
    // millimetre is still converted: it is another position.
    const double shown = Shown(line);
    // No ProcessPending here: the line must have converted the position by the time SetPosition
    // returns.
    Model()->SetPosition(wgs84(45.0, 9.0, shown));
    EXPECT_NEAR(Shown(line), projHeight(45.0, 9.0, shown), 0.0005);
    // Makes sure that the local height really differs from the one put in; otherwise a line that
    // skipped the conversion would pass the check above.
    EXPECT_GT(std::abs(Shown(line) - shown), 1.0);

    // Before and after an occupation a changed antenna height moves it.
    SDI::GPSAntHeightC reducedBy, now;
    // The data was reduced with 1.5 and the antenna now stands at 2.0, so the stopped survey shows
    // the local height less 2.0 - 1.5 = 0.5. Data, antenna height and state are set before the
    // position that is checked.
    reducedBy.SetHeight(1.5f, true);
    now.SetHeight(2.0f, true);
    SDI::GPSMeasDataC data;
    data.SetAntHeight(reducedBy);
    Model()->SetMeasData(data);
    Model()->SetStaticAntHeight(now);
    Model()->SetSurveyState(GBL::SS_Stopped);
    Model()->SetPosition(wgs84(47.0, 8.5, 400.0));
    EXPECT_NEAR(Shown(line), projHeight(47.0, 8.5, 400.0) - 0.5, 0.0005);
    Model()->SetSurveyState(GBL::SS_Occupying);
    // The height is 401 and no longer 400, so the value expected cannot be one left over from the
    // position before.
    Model()->SetPosition(wgs84(47.0, 8.5, 401.0));
    EXPECT_NEAR(Shown(line), projHeight(47.0, 8.5, 401.0), 0.0005) << "no correction while occupying";
}

TEST_F(HeightLineTest, APositionThatCannotBeMadeLocalLeavesTheLineEmpty)
{
    // The line is bound before a system is active, so it has to look the system up when a position
    // arrives and not when it is bound.
    auto* line = BoundLine<GBL::HeightCtrlC>(215);
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnHayford());
    Model()->SetPosition(wgs84(47.0, 8.5, 400.0));
    // A filled line is required first; otherwise the empty one at the end would prove nothing
    // about the missing system.
    ASSERT_FALSE(line->GetValueInputCtrl()->IsEmpty());
    CVT::ActiveCoordSysC().Uninitialize();
    Model()->SetPosition(wgs84(47.1, 8.5, 400.0));
    EXPECT_TRUE(line->GetValueInputCtrl()->IsEmpty()) << "a WGS84 height is no local height";
}

} // namespace GblInfoLineTests
