#pragma once
// A port of the interface whose line is a pseudo-terminal: what the port
// writes is read at the far end, as the remote controller reads it, with
// QX2 frames checked against frames built here byte by byte.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace OWI::TEST {

using FrameBytesT = std::vector<uint8_t>;

using CIO::QX2::TEST::qx2Frame;

using CIO::QX2::TEST::BodyC;

class PtyPortT {
public:
    static constexpr unsigned char SERIAL_PORT = 3;

    explicit PtyPortT(SubControllerContainerC& container, unsigned char index = 1)
    {
        BSS::HAL::ExtRS232PortC::setDevicePath(SERIAL_PORT, m_pty.slaveName());
        EXPECT_EQ(CPI::RC_OK, m_serial.configure(115200, 8, 0, 1));
        EXPECT_EQ(CPI::RC_OK, m_serial.open());
        m_port = std::make_unique<SubControllerC>(container, &m_reader, m_serial, index);
        m_port->init(BSS::TSK::StartModeT{});
        m_port->start(BSS::TSK::StartModeT{});
    }
    ~PtyPortT()
    {
        m_port->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_port->waitForStop(TestSupport::HANG_BOUND_MS));
        m_port->cleanup(BSS::TSK::StopModeT{});
        m_port.reset();
        EXPECT_EQ(CPI::RC_OK, m_serial.close());
        BSS::HAL::ExtRS232PortC::setDevicePath(SERIAL_PORT, "");
    }
    PtyPortT(const PtyPortT&) = delete;
    PtyPortT& operator=(const PtyPortT&) = delete;

    SubControllerC& port() { return *m_port; }

    // Waits until the tasks, in order, worked off what was posted to them.
    void settle(std::initializer_list<BSS::TSK::CommandTaskC*> tasks)
    {
        for (BSS::TSK::CommandTaskC* task : tasks) {
            ASSERT_TRUE(m_barrier.pass(task));
        }
        ASSERT_TRUE(m_barrier.pass(m_port->getPortTask()));
    }
    // The next text line with its line end (what came, when none completes).
    std::string line()
    {
        std::string text;
        while (text.empty() || text.back() != '\n') {
            const FrameBytesT byte = m_pty.read(1, TestSupport::HANG_BOUND_MS);
            if (byte.empty()) {
                break;
            }
            text.push_back(static_cast<char>(byte[0]));
        }
        return text;
    }
    // The next QX2 frame.
    FrameBytesT frame() { return CIO::QX2::TEST::readQx2Frame(m_pty, TestSupport::HANG_BOUND_MS); }
    // An acknowledgement the port writes as an end mark.
    static std::string endMark() { return makerText("ACK,END,0"); }
    // Puts the end mark on the line and reads the next line: the mark when
    // nothing else was sent before it.
    std::string lineUpToEndMark()
    {
        m_port->getTextEncoder().sendAck("END", 0);
        return line();
    }
    // "$PKVAR,<body>*hh\r\n" with the checksum worked out here.
    static std::string makerText(const std::string& body)
    {
        const std::string inner = "PKVAR," + body;
        unsigned char checksum = 0;
        for (char c : inner) {
            checksum ^= static_cast<unsigned char>(c);
        }
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
        return "$" + inner + tail;
    }

private:
    TestSupport::PtyPair m_pty;
    // The far end writes nothing: the port only needs a reader to be ready.
    NullReaderC m_reader;
    BSS::HAL::ExtRS232PortC m_serial{SERIAL_PORT};
    std::unique_ptr<SubControllerC> m_port;
    PosTest::BarrierC m_barrier;
};

} // namespace OWI::TEST
