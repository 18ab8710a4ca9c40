/*
 * Runs the whole firmware on a thread of the test process and talks to it as a remote client
 * would. SetUp() prepares the process-wide settings, starts mainFirmware() and attaches an
 * observer to the server; send() uses its count to see that a packet was taken, and nextReply()
 * then reads the answer from the pseudo-terminal. TearDown() undoes this in reverse order, so that
 * the next test in the same process finds the settings reset.
 */
#pragma once
// The firmware running with serial port 4 on a pseudo-terminal: the remote
// client writes requests to the other end and reads the replies there.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Com/COM_OrdexController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "Qmn/QMN_MainFirmware.h"
#include "Qmn/tests/FirmwareRuns.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace REM::COX::TEST {

inline constexpr unsigned char REMOTE_PORT = 4;
inline constexpr unsigned long SERIAL_NUMBER = 4711;

using BytesT = std::vector<unsigned char>;

inline BytesT bytes(const std::string& text)
{
    return BytesT(text.begin(), text.end());
}

class RemoteCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock offset is a static shared by the process, so it is kept for TearDown(). Serial
        // number and device path are set before the thread starts, so that the firmware finds them
        // from its first step.
        m_clockOffset = BSS::TIM::GpsC::c_llSysTimeOffset.load();
        BSS::HAL::setSerialNoForSimulation(SERIAL_NUMBER);
        BSS::HAL::ExtRS232PortC::setDevicePath(REMOTE_PORT, m_pty.slaveName());
        m_firmware = std::thread(mainFirmware);
        ASSERT_TRUE(QMN::TEST::firmwareRunsEventually());
        m_server = CMN::CommonSystemAccessorC::getOrdexController();
        ASSERT_NE(m_server, nullptr);
        m_executed.attach(m_server->getExecuteRpcSubject());
    }
    void TearDown() override
    {
        // This also runs when an ASSERT in SetUp() failed before the attach. The thread must be
        // joined before the fixture goes, because destroying a joinable std::thread ends the
        // process.
        m_executed.detach();
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
        BSS::HAL::ExtRS232PortC::setDevicePath(REMOTE_PORT, "");
        BSS::HAL::setSerialNoForSimulation(0);
        BSS::TIM::GpsC::c_llSysTimeOffset = m_clockOffset;
    }

    // One packet at a time: the server takes a packet before the next goes.
    void send(BytesT packet)
    {
        // Read before the write: a count taken afterwards could already include this packet, and
        // the wait would then run into its bound.
        const int before = m_executed.count;
        packet.push_back('\r');
        m_pty.write(packet);
        ASSERT_TRUE(TestSupport::eventually([&] {
            return m_executed.count > before;
        })) << "the server never took the packet";
    }
    // The next reply; `boundMs` bounds the wait for each of its bytes.
    BytesT nextReply(long boundMs = TestSupport::HANG_BOUND_MS)
    {
        BytesT reply;
        for (;;) {
            const std::vector<uint8_t> byte = m_pty.read(1, boundMs);
            if (byte.empty()) {
                ADD_FAILURE() << "no complete reply, got \"" << std::string(reply.begin(), reply.end()) << "\"";
                return reply;
            }
            reply.push_back(byte[0]);
            // A reply whose first byte is 0x40 is complete at once, without a line end. Others end
            // at the first "\r\n", which is cut off: 'O', 'K', '\r', '\n' gives "OK".
            if (reply == BytesT{0x40}) {
                return reply;
            }
            if (reply.size() >= 2 && reply[reply.size() - 2] == '\r' && reply.back() == '\n') {
                reply.resize(reply.size() - 2);
                return reply;
            }
        }
    }
    BytesT ask(const BytesT& request)
    {
        // A failed ASSERT in send() leaves send() alone, so nextReply() still runs and may report
        // a second failure.
        send(request);
        return nextReply();
    }
    // A text request answered as text.
    std::string askText(const std::string& request)
    {
        const BytesT reply = ask(bytes(request));
        return std::string(reply.begin(), reply.end());
    }
    std::string sensorTypeName()
    {
        char name[QCF::SensorTypePropertiesC::NAME_SIZE] = {};
        QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getSensorTypeProperties()->getSensorType(name);
        return name;
    }

    class CountingObserverC : public BSS::TSK::ObserverC {
    public:
        void update(unsigned short, unsigned long) override { ++count; }
        std::atomic<int> count{0};
    };

    int64_t m_clockOffset = 0;
    BSS::HAL::TEST::TestRootT m_root;
    TestSupport::PtyPair m_pty;
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
    COM::OrdexControllerC* m_server = nullptr;
    CountingObserverC m_executed;
};

} // namespace REM::COX::TEST
