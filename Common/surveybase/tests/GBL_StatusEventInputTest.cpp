// The event input status screen in the running firmware: events the
// measurement engine reports reach the event controller, whose raw-event
// subject renews the screen; F5 clears both ports at once.
#include "GBL_ConfEventInputModel.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"
#include "Status/GBL_StatusEventInput.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace GblStatusEventInputTests {

using GBL::TEST::shownValue;

constexpr unsigned short TOK_PORT = 4220;
constexpr unsigned short TOK_TIME = 6399;
constexpr unsigned short TOK_EVENTS = 4222;
constexpr unsigned short TOK_PULSES = 4221;
constexpr uint8_t LOG_TIME = 4;

class StatusEventInputTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    // Event inputs 1 and 2 logging (`mode` 0: off) in the current set.
    static void enableInputs(uint8_t mode1, uint8_t mode2)
    {
        QCF::EventInOutConfigC events;
        ASSERT_EQ(CPI::RC_OK, events.get());
        events.m_aChannels[0].eventMode = mode1;
        events.m_aChannels[1].eventMode = mode2;
        (void)events.activate(false); // without an engine to answer, the set is stored all the same
        QCF::EventInOutConfigC stored;
        ASSERT_EQ(CPI::RC_OK, stored.get());
        ASSERT_EQ(stored.m_aChannels[0].eventMode, mode1);
        ASSERT_EQ(stored.m_aChannels[1].eventMode, mode2);
    }
    // An event of input `input` as the engine reports it.
    static void engineEvent(uint8_t input, uint16_t count, uint16_t pulses)
    {
        CDV::MEC::MeasEngControllerC* engine = QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getMeasEngController();
        ASSERT_NE(engine, nullptr);
        const CIO::QX2::Msg08BodyT body{input, 3600000u + count, 0u, 2100, count, pulses};
        engine->processEvent(&body);
    }
    // The rows of port lines 1 and 2 (port number, time, event and pulse
    // count) as shown.
    static std::optional<std::string> shown(unsigned short token, int port) { return shownValue(token, port); }
};

TEST_F(StatusEventInputTest, EventsOfBothPortsAreShownAndF5ClearsBoth)
{
    ASSERT_NO_FATAL_FAILURE(enableInputs(LOG_TIME, LOG_TIME));
    ASSERT_NE(GBL::TEST::openController(120), nullptr);
    EXPECT_EQ(shown(TOK_PORT, 0), "1") << GBL::TEST::screenDump();
    EXPECT_EQ(shown(TOK_PORT, 1), "2");
    EXPECT_EQ(shown(TOK_EVENTS, 0), "0") << "no event yet";
    EXPECT_EQ(shown(TOK_TIME, 0), "");

    ASSERT_NO_FATAL_FAILURE(engineEvent(1, 3, 7));
    ASSERT_NO_FATAL_FAILURE(engineEvent(2, 5, 9));
    ASSERT_TRUE(deliverUntil([] { return shown(TOK_EVENTS, 1) == "5"; })) << GBL::TEST::screenDump();
    EXPECT_EQ(shown(TOK_EVENTS, 0), "3");
    EXPECT_EQ(shown(TOK_PULSES, 0), "7");
    EXPECT_EQ(shown(TOK_PULSES, 1), "9");
    EXPECT_NE(shown(TOK_TIME, 0), "") << GBL::TEST::screenDump();

    GUI::PresentationLoopC::PostKey(GUI::KEY_F5);
    GUI::PresentationLoopC::ProcessPending();
    for (int port : {0, 1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(shown(TOK_EVENTS, port), "0") << GBL::TEST::screenDump();
        EXPECT_EQ(shown(TOK_PULSES, port), "0");
        EXPECT_EQ(shown(TOK_TIME, port), "");
    }
}

// The lines of a port exist only while it logs; the last event stored
// before the screen opened is shown at once.
TEST_F(StatusEventInputTest, ADisabledPortHasNoLinesAndTheLastEventShowsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(enableInputs(0, LOG_TIME));
    ASSERT_NO_FATAL_FAILURE(engineEvent(2, 11, 4));
    ASSERT_NE(GBL::TEST::openController(120), nullptr);
    EXPECT_EQ(shown(TOK_PORT, 0), "2") << GBL::TEST::screenDump();
    EXPECT_EQ(shown(TOK_PORT, 1), std::nullopt);
    EXPECT_EQ(shown(TOK_EVENTS, 0), "11");
    EXPECT_EQ(shown(TOK_PULSES, 0), "4");
    // An event of the disabled port changes nothing.
    ASSERT_NO_FATAL_FAILURE(engineEvent(1, 2, 2));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shown(TOK_EVENTS, 0), "11");
}

TEST_F(StatusEventInputTest, BothInputsOffGiveAnEmptyPage)
{
    ASSERT_NO_FATAL_FAILURE(enableInputs(0, 0));
    GBL::ConfEventInputModelC model;
    ASSERT_TRUE(model.LoadConfigData());
    bool port1 = true;
    bool port2 = true;
    EXPECT_FALSE(model.GetEnabledPorts(port1, port2));
    EXPECT_FALSE(port1);
    EXPECT_FALSE(port2);
    ASSERT_NE(GBL::TEST::openController(120), nullptr);
    EXPECT_EQ(shown(TOK_PORT, 0), std::nullopt) << GBL::TEST::screenDump();
}

} // namespace GblStatusEventInputTests
