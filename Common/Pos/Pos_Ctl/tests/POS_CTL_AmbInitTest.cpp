// Ambiguity initialisation control of the flat interface: static and
// known-point initialisations with their state, record, subjects, the
// static flag and the main engine's initialisation mode.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace CPI;
using Notification = std::pair<unsigned short, unsigned long>;

class Recorder : public BSS::TSK::ObserverC {
public:
    explicit Recorder(BSS::TSK::SubjectC* subject) : m_subject(subject) { subject->attach(this); }
    ~Recorder() override { m_subject->detach(this); }
    void update(unsigned short event, unsigned long param) override { seen.emplace_back(event, param); }
    std::vector<Notification> seen;

private:
    BSS::TSK::SubjectC* m_subject;
};

// Station modes of the main engine's station information.
constexpr int32_t MODE_KINEMATIC = 2;
constexpr int32_t MODE_STATIC = 3;
constexpr int32_t MODE_KNOWN_POINT = 4;
// Without the position calculation's station layout the own receiver is
// station 0.
constexpr uint8_t OWN = 0;

int32_t stationMode() { return getMainEngine()->general.getInitMode(OWN); }

// Freshly initialised stores and the main engine's ambiguity stage.
class AmbInitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(POS::ROV::init(), RC_OK);
        ASSERT_EQ(POS::CTL::initControl(), RC_OK);
        getMainEngine()->floatStage.Reset();
        getMainEngine()->floatStage.StartKinematic(OWN);
    }
};

TEST_F(AmbInitTest, StaticInitialisationRunsUntilStoppedAndLeavesItsRecord)
{
    Recorder init(POS::CTL::getAmbInitSubject());
    Recorder done(POS::CTL::getAmbInitDoneSubject());
    ASSERT_EQ(POS_CTL_StartStaticAmbInit(), RC_OK);
    EXPECT_EQ(init.seen, (std::vector<Notification>{{1, 0}}));
    EXPECT_TRUE(POS_ROV_GetStaticFlag());
    EXPECT_EQ(stationMode(), MODE_STATIC);
    POS_CTL_AMB_INIT_DATA data{};
    EXPECT_EQ(POS_CTL_GetAmbInitData(&data), RC_NA);
    // No kinematic start while a static one runs.
    EXPECT_EQ(POS_CTL_StartKinematicAmbInit(), RC_NA);

    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    EXPECT_EQ(done.seen, (std::vector<Notification>{{1, 1}}));
    EXPECT_EQ(init.seen.back(), Notification(0, 1));
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
    EXPECT_EQ(stationMode(), MODE_KINEMATIC);
    ASSERT_EQ(POS_CTL_GetAmbInitData(&data), RC_OK);
    EXPECT_EQ(data.kind, 1);
    EXPECT_EQ(data.result, 1);

    // Stopping again: the stored result is not 0, so nothing changes,
    // and the static counter does not go below zero.
    const size_t before = init.seen.size();
    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    ASSERT_EQ(POS_CTL_StopKnownPntAmbInit(), RC_OK);
    EXPECT_EQ(init.seen.size(), before);
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
    EXPECT_EQ(POS_CTL_StartKinematicAmbInit(), RC_OK);
}

TEST_F(AmbInitTest, StopWithoutARunningInitialisationOnlyMovesAZeroResult)
{
    Recorder init(POS::CTL::getAmbInitSubject());
    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    EXPECT_EQ(init.seen, (std::vector<Notification>{{0, 1}}));
    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    EXPECT_EQ(init.seen.size(), 1u);
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
}

TEST_F(AmbInitTest, StoppingAStaticInitialisationCancelsAKnownPointTakenOver)
{
    CCalEngine* main = getMainEngine();
    ASSERT_EQ(POS_CTL_StartStaticAmbInit(), RC_OK);
    // The ambiguity solver handed the check solution over, and the
    // position component published the running known point.
    const double position[3] = {47.4, 8.5, 500.0};
    const double covariance[6] = {0.1, 0.0, 0.1, 0.0, 0.0, 0.1};
    main->floatStage.RestartKnownPoint(OWN, position, covariance, 2);
    POS::CAL::FixedAmbOutputT table{};
    table.lKnownPointState = 2;
    main->general.putAmbTable(table);
    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    EXPECT_EQ(main->task.output().lKnownPointState, 0) << "the known point was not cancelled";
    // the stored state too: a stale "running" would keep the next check
    // solution from being taken over
    EXPECT_EQ(main->general.getKnownPointState(), 0);
    EXPECT_EQ(stationMode(), MODE_KINEMATIC);
    main->general.putAmbTable(POS::CAL::FixedAmbOutputT{});
}

// Starting an initialisation resets the position component at its next
// epoch; the known point the ambiguity solver runs is not the table's to
// forget: the stored state stays the solver's, and the stop still cancels.
TEST_F(AmbInitTest, AResetOfThePositionComponentKeepsTheKnownPointState)
{
    CCalEngine* main = getMainEngine();
    ASSERT_EQ(POS_CTL_StartStaticAmbInit(), RC_OK);
    const double position[3] = {47.4, 8.5, 500.0};
    const double covariance[6] = {0.1, 0.0, 0.1, 0.0, 0.0, 0.1};
    main->floatStage.RestartKnownPoint(OWN, position, covariance, 2);
    EXPECT_EQ(POS::CTL::mainKnownPointState(), 2) << "stored when it changed";
    main->position.softReset();
    EXPECT_EQ(POS::CTL::mainKnownPointState(), 2);
    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    EXPECT_EQ(main->task.output().lKnownPointState, 0) << "the known point was not cancelled";
    EXPECT_EQ(POS::CTL::mainKnownPointState(), 0);
    EXPECT_EQ(stationMode(), MODE_KINEMATIC);
}

TEST_F(AmbInitTest, KnownPointStartNeedsCoordinatesThatReachThePhaseCentre)
{
    EXPECT_EQ(POS_CTL_StartKnownPntAmbInit(0), POS_RC_NO_KNOWN_POS);
    POS_POINT point{};
    point.coords = POS_COORDS{{0.8, 0.7, 300.0}};
    point.valid1 = POS_V1_ANT_HEIGHT;
    ASSERT_EQ(POS_CTL_SetKnownInitPos(point), RC_OK);
    EXPECT_EQ(POS_CTL_StartKnownPntAmbInit(0), POS_RC_NO_KNOWN_POS) << "no coordinates";
    point.valid1 = POS_V1_COORDS;
    ASSERT_EQ(POS_CTL_SetKnownInitPos(point), RC_OK);
    EXPECT_EQ(POS_CTL_StartKnownPntAmbInit(0), POS_RC_NO_KNOWN_POS) << "no antenna height";
    EXPECT_EQ(POS::CTL::getInitKind(), 0);
    EXPECT_FALSE(POS_ROV_GetStaticFlag());

    point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    point.ant_height = 1.5f;
    ASSERT_EQ(POS_CTL_SetKnownInitPos(point), RC_OK);
    Recorder done(POS::CTL::getAmbInitDoneSubject());
    ASSERT_EQ(POS_CTL_StartKnownPntAmbInit(0), RC_OK);
    EXPECT_EQ(POS::CTL::getInitKind(), 2);
    EXPECT_TRUE(POS_ROV_GetStaticFlag());
    EXPECT_EQ(stationMode(), MODE_KNOWN_POINT);
    ASSERT_EQ(POS_CTL_StopKnownPntAmbInit(), RC_OK);
    EXPECT_EQ(done.seen, (std::vector<Notification>{{2, 2}}));
    EXPECT_EQ(stationMode(), MODE_KINEMATIC);
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
}

TEST_F(AmbInitTest, KnownPointTimeLimitFollowsTheGivenMilliseconds)
{
    POS_POINT point{};
    point.coords = POS_COORDS{{0.8, 0.7, 300.0}};
    point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    ASSERT_EQ(POS_CTL_SetKnownInitPos(point), RC_OK);
    const struct {
        int32_t ms;
        double seconds;
    } cases[] = {{5000, 5.0}, {0, 1e100}, {-1, 30.5}, {1, 0.001}};
    for (const auto& c : cases) {
        ASSERT_EQ(POS_CTL_StartKnownPntAmbInit(c.ms), RC_OK) << c.ms;
        EXPECT_EQ(getMainEngine()->floatStage.GetKnownPointTimeLimit(), c.seconds) << c.ms;
        ASSERT_EQ(POS_CTL_StopKnownPntAmbInit(), RC_OK);
    }
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
}

} // namespace
