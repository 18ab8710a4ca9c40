// The real-time status screen of a reference: the age of the data sent,
// read from the output that the status controller holds. The test puts an
// output of its own in the status controller's place for the firmware's
// (which sends when the engine has a reference epoch), notes a sent epoch
// on it at a set receiver time and reads the age 2.5 s later.
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"
#include "Status/GBL_GpsStatusSurveyRealTime.h"

#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "uikit/GUI_AppMgnt.h"

#include <gtest/gtest.h>

#include <string>

namespace GblStatusRealTimeAgeTests {

constexpr unsigned short TOK_AGE_SENT = 4256;
constexpr unsigned short TOK_SATELLITES = 4282;

// An output whose sent epochs the test notes.
class NotedOutputC : public CDV::REL::RtmeOutControllerC {
public:
    NotedOutputC() : CDV::REL::RtmeOutControllerC(1) {}
    CDV::REL::eRtmeMsg getRtmeOutMsg() override { return CDV::REL::eRtcm3; }
    using CDV::REL::RtmeOutControllerC::getRtmeOutMsg;
    void Sent(uint8_t satellites, uint8_t withL2) { noteSentObservation(satellites, withL2); }
};

class RealTimeAgeTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        if (CSC::CommonStatusControllerC* status = GBL::StatusController()) {
            (void)status->detachRtmeOutController(&m_output); // attached by the test: RC_OK
        }
        GBL::TEST::LinkFirmwareTest::TearDown();
    }

    // The receiver as a reference sending RTCM 3 on the link port.
    static void referenceOnLinkPort()
    {
        QCF::RtmeOutConfigC output;
        ASSERT_EQ(CPI::RC_OK, output.get());
        output.m_vecItems.resize(2);
        output.m_vecItems[0].setActive(true);
        output.m_vecItems[0].setPort(GBL::TEST::LINK_PORT);
        output.m_vecItems[0].m_ucFormat = QCF::FORMAT_RTCM3;
        ASSERT_EQ(CPI::RC_OK, output.activate(false));
    }

    NotedOutputC m_output;
    RelTest::ClockC m_clock;
};

TEST_F(RealTimeAgeTest, AReferencesAgeOfSentDataKeepsItsTenthOfASecond)
{
    ASSERT_NO_FATAL_FAILURE(referenceOnLinkPort());
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    ASSERT_NE(status, nullptr);
    status->detachAllRtmeOutControllers();
    ASSERT_EQ(CPI::RC_OK, status->attachRtmeOutController(&m_output));

    constexpr uint16_t WEEK = 2300;
    constexpr uint32_t SENT_MS = 100000000;
    m_clock.set(WEEK, SENT_MS);
    m_output.Sent(9, 7);
    m_clock.set(WEEK, SENT_MS + 2500);

    ASSERT_NE(GBL::TEST::openCommand(412), nullptr);
    EXPECT_EQ(GBL::TEST::shownValue(TOK_SATELLITES), "09/07") << GBL::TEST::screenDump();
    // The receiver's clock runs on from the set time: the age is 2.5 s and
    // what has passed since, shown to the tenth.
    const std::optional<std::string> age = GBL::TEST::shownValue(TOK_AGE_SENT);
    ASSERT_TRUE(age.has_value()) << GBL::TEST::screenDump();
    ASSERT_GE(age->size(), 3u);
    const std::size_t point = age->find('.');
    ASSERT_NE(point, std::string::npos) << *age;
    EXPECT_EQ(age->substr(point + 2), " sec") << "one decimal: " << *age;
    CDV::REL::RtmeOutObservationStatT stat{};
    ASSERT_EQ(CPI::RC_OK, status->getRtmeOutObservationStatistics(0, &stat));
    const double shown = std::stod(*age);
    EXPECT_GE(shown, 2.5) << *age;
    EXPECT_LE(shown, stat.ulAge * 0.001 + 0.05) << *age;
}

} // namespace GblStatusRealTimeAgeTests
