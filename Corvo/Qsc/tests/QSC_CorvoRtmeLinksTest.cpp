// Correction links through the firmware's system controller: an output is
// held by the survey controller and by the status controller or by
// neither, and the status controller announces the links that remain.
// The measurement engine is likewise held by all its controllers or none.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_RateController.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

using CPI::RC_NA;
using CPI::RC_OK;
using EventsT = std::vector<std::pair<unsigned short, unsigned long>>;

struct CorvoRtmeLinksRecorderT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    EventsT events;
};

// An output that has sent an epoch, so that its statistics answer.
class SentOutputC : public CDV::REL::RTCM3OutControllerC {
public:
    SentOutputC() { noteSentObservation(9, 9); }
};

struct CorvoRtmeLinksTaskManagerT {
    CorvoRtmeLinksTaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class CorvoRtmeLinksTest : public ::testing::Test {
protected:
    CorvoRtmeLinksTest() { m_system.init(BSS::TSK::StartModeT{}); }
    ~CorvoRtmeLinksTest() override
    {
        m_system.detachAllRtmeOutControllers();
        m_system.detachAllRtmeInControllers();
        m_system.cleanup(BSS::TSK::StopModeT{});
    }
    // Whether the status controller answers for output index `index`.
    bool statusHolds(unsigned short index)
    {
        CDV::REL::RtmeOutObservationStatT stat{};
        return m_system.getCorvoStatusController()->getRtmeOutObservationStatistics(index, &stat) == RC_OK;
    }

    CorvoRtmeLinksTaskManagerT m_manager;
    QSC::CorvoSystemControllerC m_system;
};

TEST_F(CorvoRtmeLinksTest, OutputIsHeldByBothControllersAndReleasedByBoth)
{
    CorvoRtmeLinksRecorderT links;
    links.attach(m_system.getCorvoStatusController()->getRtmeSubject());
    SentOutputC output;
    CDV::REL::RTCM3InControllerC input;
    EXPECT_EQ(m_system.attachRtmeOutController(nullptr), CPI::RC_NOTOK);
    ASSERT_EQ(m_system.attachRtmeOutController(&output), RC_OK);
    EXPECT_TRUE(statusHolds(0));
    ASSERT_EQ(m_system.attachRtmeInController(&input), RC_OK);
    // Held by the survey controller too: it cannot be taken there twice.
    EXPECT_EQ(m_system.getSurveyController()->detachRtmeOutController(&output), RC_OK);
    EXPECT_EQ(m_system.getSurveyController()->attachRtmeOutController(&output), RC_OK);

    ASSERT_EQ(m_system.detachRtmeOutController(&output), RC_OK);
    EXPECT_FALSE(statusHolds(0));
    EXPECT_EQ(m_system.getSurveyController()->detachRtmeOutController(&output), RC_NA);
    EXPECT_EQ(m_system.detachRtmeOutController(&output), RC_NA); // neither holds it
    ASSERT_EQ(m_system.detachRtmeInController(&input), RC_OK);
    EXPECT_EQ(links.events, (EventsT{{2, 0}, {1, 0}, {0, 0}}));
}

TEST_F(CorvoRtmeLinksTest, RefusalOfTheStatusControllerUndoesTheSurveyControllersPart)
{
    CSC::CommonStatusControllerC* status = m_system.getCorvoStatusController();
    std::array<SentOutputC, 10> held;
    for (auto& o : held) {
        ASSERT_EQ(status->attachRtmeOutController(&o), RC_OK);
    }
    CDV::REL::RTCM3OutControllerC extra;
    EXPECT_EQ(m_system.attachRtmeOutController(&extra), CPI::RC_OVERFLOW);
    EXPECT_EQ(m_system.getSurveyController()->detachRtmeOutController(&extra), RC_NA);
    status->detachAllRtmeOutControllers();

    // Ten in the survey controller: the eleventh is refused there and the
    // status controller never sees it.
    for (auto& o : held) {
        ASSERT_EQ(m_system.attachRtmeOutController(&o), RC_OK);
    }
    EXPECT_EQ(m_system.attachRtmeOutController(&extra), CPI::RC_OVERFLOW);
    EXPECT_TRUE(statusHolds(9));
    m_system.detachAllRtmeOutControllers();
    EXPECT_FALSE(statusHolds(0));
    for (auto& o : held) {
        EXPECT_EQ(m_system.getSurveyController()->detachRtmeOutController(&o), RC_NA);
    }
}

TEST_F(CorvoRtmeLinksTest, ASecondEngineIsRefusedAndTheFirstStaysWithEveryController)
{
    CDV::MEC::MeasEngControllerC first(nullptr, true);
    CDV::MEC::MeasEngControllerC second(nullptr, true);
    ASSERT_EQ(m_system.attachMEController(&first), RC_OK);
    EXPECT_EQ(m_system.attachMEController(&second), CPI::RC_OVERFLOW);
    EXPECT_EQ(m_system.getRateController()->detachMEController(&second), RC_NA);
    EXPECT_EQ(m_system.getEventController()->detachMEController(&second), RC_NA);

    ASSERT_EQ(m_system.detachMEController(&first), RC_OK);
    EXPECT_EQ(m_system.getRateController()->detachMEController(&first), RC_NA);
    EXPECT_EQ(m_system.getEventController()->detachMEController(&first), RC_NA);
    EXPECT_EQ(m_system.attachMEController(nullptr), CPI::RC_NOTOK);
    EXPECT_EQ(m_system.getRateController()->detachMEController(nullptr), RC_NA);
}

} // namespace
