// The ASCII input status screen over a real status controller: an ASCII
// input on a serial port whose far end is a pseudo-terminal reads the
// lines the test writes there, and the screen shows the last record the
// input reported, read again once a second.
#include "AblTestSystem.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_StatusAsciiInput.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends text through a whole input chain and checks what the ASCII input screen makes of it. Lines
// written to the pseudo-terminal pass the serial port, the reader task and the in-between port to
// the ASCII input controller, which reports matches to the device data controller. From there the
// status controller serves the screen, and RecordCounterC tells the test that a record has
// arrived. Input runs in real time but the screen on simulated time, so a test first waits for the
// record and then advances the clock. This port number is also what the screen shows.
constexpr unsigned char INPUT_PORT = 2;

// A system whose status controller reads the ASCII input records of its
// device data controller.
class AsciiInputSystemC : public ABL::TEST::AblStatusSystemC {
public:
    AsciiInputSystemC() { getSystemController()->getCommonStatusController()->connect(m_data); }
    // Disconnects while m_data still exists; members are destroyed only after this body.
    ~AsciiInputSystemC() override { getSystemController()->getCommonStatusController()->disconnect(m_data); }

    // Hands out the same data controller that the status controller is connected to, so both see
    // the same records.
    CDV::DeviceDataControllerC* getDeviceDataController() override { return &m_data; }
    CDV::DeviceDataControllerC& Data() { return m_data; }

private:
    CDV::DeviceDataControllerC m_data;
};

// Counts the records the device data controller announces.
class RecordCounterC : public BSS::TSK::ObserverC {
public:
    explicit RecordCounterC(CDV::DeviceDataControllerC& data) { attach(data.getAsciiInputSubject()); }
    ~RecordCounterC() override { detach(); }
    void update(unsigned short /*port*/, unsigned long /*value*/) override { ++m_count; }
    // The count runs from construction and is not reset by waiting: after two records, the next
    // one is awaited with 3.
    bool WaitFor(unsigned count) const
    {
        return TestSupport::eventually([&] { return m_count.load() >= count; });
    }

private:
    // Atomic, because update may run on another task while the test polls in WaitFor.
    std::atomic<unsigned> m_count{0};
};

class StatusAsciiInputScreenTest : public ABL::TEST::AblScreenTestOf<AsciiInputSystemC> {
protected:
    // Builds the chain from the port upwards. The input controller gets no reader yet; the test
    // connects it once the patterns are set.
    void SetUp() override
    {
        AblScreenTestOf::SetUp();
        // The path is set before the port object is made, so the port never comes into use with
        // another device.
        BSS::HAL::ExtRS232PortC::setDevicePath(INPUT_PORT, m_pty.slaveName());
        m_serial = std::make_unique<BSS::HAL::ExtRS232PortC>(INPUT_PORT);
        m_reader = std::make_unique<BSS::HAL::ReaderTaskC>(INPUT_PORT + 1, m_serial.get());
        m_line = std::make_unique<CDV::COM::InBetweenPortC>();
        m_line->setReader(m_reader.get());
        m_line->setWriter(m_serial.get());
        m_reader->start(BSS::TSK::StartModeT{});
        m_input = std::make_unique<CDV::ASC::AsciiInputControllerC>(INPUT_PORT, &system.Data());
    }
    void TearDown() override
    {
        // Taken down from the far end: first the input and the line that use the reader, then the
        // reader, and last the port it reads from.
        m_input.reset();
        m_line.reset();
        m_reader->stop(BSS::TSK::StopModeT{});
        // The task must have ended before its object and the port are freed. As an EXPECT, a
        // timeout is reported and the rest of the teardown still runs.
        EXPECT_TRUE(m_reader->waitForStop(TestSupport::HANG_BOUND_MS));
        m_reader->cleanup(BSS::TSK::StopModeT{});
        m_reader.reset();
        m_serial.reset();
        // The path belongs to the port number, not to the port object, so it would outlast this
        // test.
        BSS::HAL::ExtRS232PortC::setDevicePath(INPUT_PORT, "");
        AblScreenTestOf::TearDown();
    }

    // Sets one pattern, with the slot number also passed as the last argument. The ASSERT leaves
    // only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Pattern(unsigned char slot, const char* regex, const char* label, bool withLabel)
    {
        ASSERT_EQ(CPI::RC_OK,
                  m_input->SetRegex(slot, const_cast<char*>(regex), const_cast<char*>(label), withLabel, slot));
    }
    static std::vector<std::string> Lines() { return ScreenTest::Utf8(Screen().lines); }

    TestSupport::PtyPair m_pty;
    std::unique_ptr<BSS::HAL::ExtRS232PortC> m_serial;
    std::unique_ptr<BSS::HAL::ReaderTaskC> m_reader;
    std::unique_ptr<CDV::COM::InBetweenPortC> m_line;
    std::unique_ptr<CDV::ASC::AsciiInputControllerC> m_input;
};

TEST_F(StatusAsciiInputScreenTest, TheScreenShowsTheLastRecordOfTheInputOnceASecond)
{
    ASSERT_NO_FATAL_FAILURE(Pattern(1, "T=[0-9]+", "TMP", true));
    ASSERT_NO_FATAL_FAILURE(Pattern(3, "m$", "", false));
    RecordCounterC records(system.Data());
    // Connected last, with patterns and counter in place, so that no line is read without patterns
    // or goes uncounted.
    m_input->setReader(m_line.get());

    OpenScreen(new ABL::StatusAsciiInputControllerC);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "ASCII input status");
    const std::vector<std::string> empty = {"Port      :", "Input 1   :", "Input 2   :", "Input 3   :",
                                            "Input 4   :"};
    EXPECT_EQ(Lines(), empty) << "nothing came in yet";

    // A line of no pattern is not a record; a line of two patterns is two,
    // the second keeping the first's text.
    m_pty.write("P=1013\r\nT=21 12.5m\r\n");
    // "P=1013" fits neither pattern. "T=21 12.5m" fits "T=[0-9]+" in slot 1 and "m$" in slot 3,
    // which makes the two records.
    ASSERT_TRUE(records.WaitFor(2));
    EXPECT_EQ(Lines(), empty) << "read again only with the next second";
    GUI::PresentationLoopC::AdvanceTime(ABL::StatusPageC::REFRESH_MS);
    // The whole line is shown, not just the matching part. Slot 1 has its label put in front as
    // "@TMP@"; slot 3 was set without one.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Port      : 2", "Input 1   : @TMP@T=21 12.5m", "Input 2   :",
                                                 "Input 3   : T=21 12.5m", "Input 4   :"}));

    // Fits slot 1 only, and ends in a bare line feed where the earlier lines had a carriage return
    // too. Input 3 must lose its old text.
    m_pty.write("T=22\n");
    ASSERT_TRUE(records.WaitFor(3));
    GUI::PresentationLoopC::AdvanceTime(ABL::StatusPageC::REFRESH_MS);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Port      : 2", "Input 1   : @TMP@T=22", "Input 2   :",
                                                 "Input 3   :", "Input 4   :"}))
        << "the newest record alone";

    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closes the screen";
}

} // namespace
