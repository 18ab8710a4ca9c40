// The point occupation controller loading its model from real configuration
// sets: which criterion each real-time mode takes, the criteria set that
// auto stop selects, the logging rate, and a set without an occupation item.
#include "GBL_ConfigPointOccupation.h"
#include "GBL_ConfigPointOccupationModel.h"
#include "GblConfigSetFixture.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

using OccModel = GBL::ConfigPointOccupationModelC;
using RtMode = GBL::ConfigRealTimeModeModelC;

// Loads run on a controller without a screen: a test builds a set with SetWith, gives its proxy to
// the controller's model, calls LoadConfigData and then compares the model's getters.
class PointOccupationLoadTest : public GBL::TEST::ConfigSetFixture {
protected:
    // A set of its own in real-time mode `mode` with `occupation` and a raw
    // data log at static rate `staticRate`.
    CCF::ConfigSetProxyPtrT SetWith(const char* name, RtMode::RealTimeModeT mode,
                                    QCF::OccupationConfigC& occupation, uint32_t staticRate)
    {
        CCF::ConfigSetProxyPtrT proxy = OtherSet(name);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        in.m_vecItems.resize(1);
        out.m_vecItems.resize(2);
        // An active input item stands for a rover, an active output item for a reference, and
        // neither for a set without real time.
        in.m_vecItems[0].setActive(mode == RtMode::RTM_Rover);
        out.m_vecItems[0].setActive(mode == RtMode::RTM_Reference);
        // Non-fatal checks, because ASSERT cannot be used in a function that returns a value; a
        // failed step is reported and the proxy is returned all the same.
        EXPECT_EQ(CPI::RC_OK, in.activate(proxy, false));
        EXPECT_EQ(CPI::RC_OK, out.activate(proxy, false));
        QCF::RawDataLogConfigC rawData;
        QCF::RawDataLogConfigC::DataT data;
        data.staticRate = staticRate;
        // The kinematic rate is kept 1000 above the static one, so a load that took the wrong rate
        // would give 3000 where the test expects 2000.
        data.kinematicRate = staticRate + 1000;
        rawData.setData(data);
        EXPECT_EQ(CPI::RC_OK, rawData.activate(proxy, false));
        EXPECT_EQ(CPI::RC_OK, occupation.activate(proxy, false));
        return proxy;
    }
};

TEST(PointOccupationModelTest, NewModelHoldsThePagesInitialValues)
{
    OccModel model;
    EXPECT_EQ(model.GetRealTimeMode(), RtMode::RTM_None);
    EXPECT_TRUE(model.GetAutoStop());
    EXPECT_TRUE(model.GetAutoStore());
    EXPECT_EQ(model.GetRealTimeStopCriteria(), QCF::ACCURACY_INDICATOR); // set 1
    // The model holds two criteria sets, and auto stop selects the one that the getters read: set
    // 1 while it is on, set 0 while it is off. Changing the setting copies nothing between them.
    model.SetAutoStop(false);
    EXPECT_EQ(model.GetRealTimeStopCriteria(), QCF::NO_INDICATOR); // set 0
    EXPECT_EQ(model.GetPostProcessStopCriteria(), QCF::NO_INDICATOR);
    EXPECT_EQ(model.GetNumberPositions(), 5);
    EXPECT_EQ(model.GetTimeStop(), 180000u);
    uint32_t times[OccModel::SAT_TIMES] = {};
    model.GetSatellitesTime(times);
    // Times are held in milliseconds, so entry 0 is 20 minutes or 1200000, and entry 4 is 3
    // minutes or 180000.
    EXPECT_EQ(times[0], 20u * 60000u);
    EXPECT_EQ(times[4], 3u * 60000u);
}

TEST(PointOccupationModelTest, QualitiesGoIntoBothSetsAndOnlyNonZeroSatelliteTimesAreTaken)
{
    OccModel model;
    // Set 0 is in force for the calls that follow, so a value that later appears in set 1 as well
    // was written to both.
    model.SetAutoStop(false);
    model.SetPositionQuality(0.02);
    model.SetHeightQuality(0.03);
    model.SetNumberPositions(9);
    // A 0 means "keep what is there", so entries 0, 2 and 3 stay at 1200000, 300000 and 240000.
    // The 70000 and the 1 are taken exactly, as the model does not round to whole minutes.
    const uint32_t times[OccModel::SAT_TIMES] = {0, 70000, 0, 0, 1};
    model.SetSatellitesTime(times);
    model.SetBeepOnStore(true);
    model.SetBeepOnStop(true);
    // Set and cleared again, to show that clearing beep on stop leaves beep on store alone.
    model.SetBeepOnStop(false);
    EXPECT_TRUE(model.GetBeepOnStore());
    EXPECT_FALSE(model.GetBeepOnStop());

    model.SetAutoStop(true);
    EXPECT_DOUBLE_EQ(model.GetPositionQuality(), 0.02);
    EXPECT_DOUBLE_EQ(model.GetHeightQuality(), 0.03);
    EXPECT_EQ(model.GetNumberPositions(), 5); // set 1 kept its own
    // Back to the setting under which the satellite times were written, before they are read.
    model.SetAutoStop(false);
    uint32_t back[OccModel::SAT_TIMES] = {};
    model.GetSatellitesTime(back);
    const uint32_t expected[OccModel::SAT_TIMES] = {1200000, 70000, 300000, 240000, 1};
    for (unsigned i = 0; i < OccModel::SAT_TIMES; ++i) {
        EXPECT_EQ(back[i], expected[i]) << "satellite time " << i;
    }
}

TEST_F(PointOccupationLoadTest, EachModeTakesItsOwnCriterionIntoTheSetThatAutoStopSelects)
{
    // Stored: real-time criterion 2, post-processing criterion 4. A rover
    // takes only the first, a set without real time only the second, a
    // reference neither; the set not in force keeps its initial values.
    const struct {
        const char* name;
        RtMode::RealTimeModeT mode;
        bool autoStop;
        // A criterion that the mode does not take stays at the initial value of its set: real-time
        // 1 with auto stop on, 0 with it off, and post-processing 0 in both. "none-auto" therefore
        // expects 1 and 4, and "rover-manual" expects 2 and 0 with 1 left in the other set.
        uint8_t realTime, postProcess;          // of the set in force
        uint8_t otherRealTime, otherPostProcess; // of the other set
    } rows[] = {
        {"rover-auto", RtMode::RTM_Rover, true, 2, 0, 0, 0},
        {"rover-manual", RtMode::RTM_Rover, false, 2, 0, 1, 0},
        {"none-auto", RtMode::RTM_None, true, 1, 4, 0, 0},
        {"none-manual", RtMode::RTM_None, false, 0, 4, 1, 0},
        {"ref-auto", RtMode::RTM_Reference, true, 1, 0, 0, 0},
        {"ref-manual", RtMode::RTM_Reference, false, 0, 0, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QCF::OccupationConfigC occupation;
        occupation.m_bAutoStop = row.autoStop;
        occupation.m_ucRealtimeStop = QCF::NUM_POS_INDICATOR;
        occupation.m_ucPostProcessingStop = QCF::STO_OBS_INDICATOR;
        // Unlike the criteria, the number of positions and the stop time are loaded in all three
        // modes, a reference included. Both differ from the initial 5 and 180000.
        occupation.m_usNumberOfPositions = 7;
        occupation.m_ulStopTime = 240000;
        const CCF::ConfigSetProxyPtrT proxy = SetWith(row.name, row.mode, occupation, 2000);

        GBL::ConfigPointOccupationControllerC controller;
        controller.GetModel()->SetConfigSetProxy(proxy);
        // Fatal, because the comparisons below mean nothing when the load has failed.
        ASSERT_TRUE(controller.LoadConfigData());
        OccModel& model = *controller.GetModel();
        EXPECT_EQ(model.GetRealTimeMode(), row.mode);
        EXPECT_EQ(model.GetAutoStop(), row.autoStop);
        EXPECT_EQ(model.GetRealTimeStopCriteria(), row.realTime);
        EXPECT_EQ(model.GetPostProcessStopCriteria(), row.postProcess);
        EXPECT_EQ(model.GetNumberPositions(), 7);
        EXPECT_EQ(model.GetTimeStop(), 240000u);
        EXPECT_EQ(model.GetLoggingRate(), 2000u); // the static rate

        // Flips to the set that was not in force. Its 5 positions are the initial ones, so the
        // loaded 7 went into one set and not into both.
        model.SetAutoStop(!row.autoStop);
        EXPECT_EQ(model.GetRealTimeStopCriteria(), row.otherRealTime);
        EXPECT_EQ(model.GetPostProcessStopCriteria(), row.otherPostProcess);
        EXPECT_EQ(model.GetNumberPositions(), 5);
    }
}

TEST_F(PointOccupationLoadTest, EveryStoredFieldArrivesInTheModel)
{
    QCF::OccupationConfigC occupation;
    occupation.m_ucPointOccupation = QCF::OccupationConfigC::INSTANTANEOUS_OCCUPATION;
    occupation.m_ucAutoOccupy = QCF::OccupationConfigC::TIMED_AUTO_OCCUPY;
    // Auto stop is off, so the qualities, the observations and the satellite times are read back
    // through set 0. Auto store is off too, the opposite of a new model's value.
    occupation.m_bAutoStop = false;
    occupation.m_bAutoStore = false;
    occupation.m_ucEndSurvey = QCF::OccupationConfigC::AUTO_SURVEY_END_AND_OFF;
    occupation.m_ucBeepFlags = 2;
    occupation.m_dPositionQuality = 0.011;
    occupation.m_dHeightQuality = 0.022;
    occupation.m_ulNumberOfObservations = 33;
    // One entry is set and the rest are 0: entry 2 must arrive as 90000, while entry 1 keeps its
    // initial 360000.
    const uint32_t satTimes[QCF::OccupationConfigC::SAT_TIMES] = {0, 0, 90000, 0, 0};
    std::copy(std::begin(satTimes), std::end(satTimes), std::begin(occupation.m_aulSatellitesTime));
    const CCF::ConfigSetProxyPtrT proxy = SetWith("fields", RtMode::RTM_None, occupation, 500);

    GBL::ConfigPointOccupationControllerC controller;
    controller.GetModel()->SetConfigSetProxy(proxy);
    ASSERT_TRUE(controller.LoadConfigData());
    const OccModel& model = *controller.GetModel();
    EXPECT_EQ(model.GetPntOccupation(), QCF::OccupationConfigC::INSTANTANEOUS_OCCUPATION);
    EXPECT_EQ(model.GetAutoOccupy(), QCF::OccupationConfigC::TIMED_AUTO_OCCUPY);
    EXPECT_FALSE(model.GetAutoStore());
    EXPECT_EQ(model.GetEndSurvey(), QCF::OccupationConfigC::AUTO_SURVEY_END_AND_OFF);
    EXPECT_FALSE(model.GetBeepOnStop());
    EXPECT_TRUE(model.GetBeepOnStore());
    EXPECT_DOUBLE_EQ(model.GetPositionQuality(), 0.011);
    EXPECT_DOUBLE_EQ(model.GetHeightQuality(), 0.022);
    EXPECT_EQ(model.GetNumberObservations(), 33u);
    EXPECT_EQ(model.GetLoggingRate(), 500u);
    uint32_t times[OccModel::SAT_TIMES] = {};
    model.GetSatellitesTime(times);
    EXPECT_EQ(times[1], 360000u); // a stored 0 keeps the initial time
    EXPECT_EQ(times[2], 90000u);
}

// A set the item cannot be read from: the load says so and the model
// keeps what it had, so nothing read from defaults can be stored later;
// the store refuses too.
TEST_F(PointOccupationLoadTest, AnUnreadableItemIsRefusedAndTheModelKeepsItsValues)
{
    GBL::ConfigPointOccupationControllerC controller;
    OccModel* model = controller.GetModel();
    ASSERT_NE(model, nullptr);
    // The proxy itself exists but has no sets behind it, so reading the item fails. It differs
    // from an empty proxy, which stands for the active set.
    model->SetConfigSetProxy(CCF::ConfigSetProxyPtrT(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false)));
    model->SetAutoStore(true);
    // 42 is neither the model's initial 5 nor a stored value, so it survives only if the failed
    // load leaves the model untouched.
    model->SetNumberPositions(42);
    model->SetEndSurvey(QCF::OccupationConfigC::AUTO_SURVEY_END_AND_OFF);

    EXPECT_FALSE(controller.LoadConfigData());
    EXPECT_TRUE(model->GetAutoStore());
    EXPECT_EQ(model->GetNumberPositions(), 42u);
    EXPECT_EQ(model->GetEndSurvey(), QCF::OccupationConfigC::AUTO_SURVEY_END_AND_OFF);
    EXPECT_FALSE(controller.StoreConfigData());
}

TEST_F(PointOccupationLoadTest, ControllerWithoutModelRefusesToLoad)
{
    GBL::ConfigPointOccupationControllerC controller;
    // Taking the model away is accepted, so LoadConfigData has to cope with a missing model and
    // answers with false.
    ASSERT_TRUE(controller.SetModel(nullptr));
    EXPECT_FALSE(controller.LoadConfigData());
    EXPECT_EQ(controller.GetModel(), nullptr);
}

} // namespace
