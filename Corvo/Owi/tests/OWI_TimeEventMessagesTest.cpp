// The measurement engine's time marks and the external event inputs as a
// port sends them: one record per pulse or event, in the form of the
// output's slot, read at the far end of a pseudo-terminal; and a record
// whose frame did not go out (these and the time and initial position
// answer) is reported as a failure.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgEventData.h"
#include "Owi/OWI_MsgHighPriorityTime.h"
#include "Owi/OWI_MsgTimeDateInitialPos.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiPtyPort.h"
#include "OwiTestSupport.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace OWI::TEST {
namespace {

constexpr uint16_t WEEK = 2100;

// A receiver's measurement engine and event controller, and a port of the
// interface on a pseudo-terminal.
class TimeEventMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        ASSERT_EQ(CPI::RC_OK, m_system.getEventController()->attachMEController(&engine()));
        m_system.init(BSS::TSK::StartModeT{});
        m_system.start(BSS::TSK::StartModeT{});
        m_container.setSystemController(&m_system);
        m_container.setConfigurator(m_configurator.get());
        m_line = std::make_unique<PtyPortT>(m_container);
        // The event controller starts listening to the engine on the
        // system's task: no event before that has been worked off.
        m_line->settle({m_system.getTask()});
    }
    void TearDown() override
    {
        m_line.reset();
        m_container.setConfigurator(nullptr);
        m_container.setSystemController(nullptr);
        m_system.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_system.waitForStop(TestSupport::HANG_BOUND_MS));
        m_system.cleanup(BSS::TSK::StopModeT{});
        m_system.getEventController()->detachMEController(&engine());
        m_configurator.reset();
    }

    CDV::MEC::MeasEngControllerC& engine() { return *m_configurator->getMeasEngController(); }
    SubControllerC& port() { return m_line->port(); }
    // An event of the engine on `input`, worked off by the event controller and the port.
    void raiseEvent(uint8_t input, uint32_t ms, uint16_t count)
    {
        CIO::QX2::Msg08BodyT body{};
        body.uiValue1 = input;
        body.ulValue2 = ms;
        body.ulValue3 = 250000 + input; // nanoseconds within the millisecond
        body.unValue4 = WEEK;
        body.unValue5 = count;
        body.unValue6 = 0x5A5A;
        engine().processEvent(&body);
        m_line->settle({m_system.getTask()});
    }

    RamDiskT m_disk;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
    QSC::CorvoSystemControllerC m_system;
    SubControllerContainerC m_container;
    std::unique_ptr<PtyPortT> m_line;
};

TEST_F(TimeEventMessagesTest, EveryTimeMarkGoesOutInTheFormOfItsSlot)
{
    MessageTableC& table = port().getMessageTable();
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        table.addTimeOutput(text);
        ASSERT_NE(nullptr, dynamic_cast<MsgHighPriorityTimeC*>(table.getMessage(text ? 22 : 1)));
        // The engine hands on its 16-bit value as the event and its 32-bit one as the parameter.
        engine().getTimeMarkPulseSubject()->notify(0x1234, 0xDEADBEEF);
        m_line->settle({});
        if (text) {
            EXPECT_EQ(PtyPortT::makerText("HPT,3735928559,4660"), m_line->line());
        } else {
            EXPECT_EQ(qx2Frame(250, 160, BodyC().u32(0xDEADBEEF).u16(0x1234).bytes()), m_line->frame());
        }
        table.removeTimeOutputs();
        engine().getTimeMarkPulseSubject()->notify(1, 2);
        m_line->settle({});
        EXPECT_EQ(PtyPortT::endMark(), m_line->lineUpToEndMark()) << "a removed output hears no pulse";
    }
}

TEST_F(TimeEventMessagesTest, EachEventOutputSendsTheEventsOfItsOwnInput)
{
    MessageTableC& table = port().getMessageTable();
    table.addEventOutput(1, false); // class 5
    table.addEventOutput(2, true);  // "EI2"

    raiseEvent(2, 345600000, 3);
    EXPECT_EQ(PtyPortT::makerText("EI2,345600000,250002,2100,3,23130"), m_line->line());
    EXPECT_EQ(PtyPortT::endMark(), m_line->lineUpToEndMark()) << "the output of input 1 ignores input 2";

    raiseEvent(1, 345600100, 7);
    EXPECT_EQ(qx2Frame(5, -1,
                       BodyC().u8(1).u32(345600100).u32(250001).u16(WEEK).u16(7).u16(0x5A5A).u16(0).bytes()),
              m_line->frame());
    EXPECT_EQ(PtyPortT::endMark(), m_line->lineUpToEndMark());

    // An event the controller no longer has: its code, and nothing sent.
    MsgEventDataC gone(true, &port(), true, 1);
    EXPECT_EQ(CPI::RC_NA, gone.request(0xFFFE, 1));
    EXPECT_EQ(CPI::RC_OK, gone.request(0xFFFE, 2)) << "another input's event is none of its business";
    EXPECT_EQ(PtyPortT::endMark(), m_line->lineUpToEndMark());
}

TEST_F(TimeEventMessagesTest, ARecordThatDidNotGoOutIsAFailure)
{
    // A port whose serial line was never opened takes no frame.
    BSS::HAL::ExtRS232PortC closed(PtyPortT::SERIAL_PORT + 1);
    NullReaderC reader;
    SubControllerC silent(m_container, &reader, closed, 2);
    CIO::QX2::Msg08BodyT body{};
    body.uiValue1 = 1;
    body.unValue4 = WEEK;
    engine().processEvent(&body);
    m_line->settle({m_system.getTask()}); // no notification reaches the messages below
    const unsigned short handle = engine().getExtEventHandleLast(1);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        MsgHighPriorityTimeC time(binary, &silent, true);
        EXPECT_NE(CPI::RC_OK, time.request(1, 2));
        MsgEventDataC event(binary, &silent, true, 1);
        EXPECT_NE(CPI::RC_OK, event.request(handle, 1));
        MsgTimeDateInitialPosC initial(binary, 0, RATE_ONCE, &silent, true);
        EXPECT_NE(CPI::RC_OK, initial.request(0, 0));

        // The same records on the open line are reported sent.
        MsgEventDataC sent(binary, &port(), true, 1);
        EXPECT_EQ(CPI::RC_OK, sent.request(handle, 1));
        if (binary) {
            m_line->frame();
        } else {
            m_line->line();
        }
    }
}

} // namespace
} // namespace OWI::TEST
