// The interface controller as the receiver configuration's port connector:
// ports come and go by index, each with one sub-controller.
#include "Owi/OWI_Controller.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"
#include "TestSupport.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace OWI {
namespace {

using namespace CPI;

class OwiControllerTest : public testing::Test {
protected:
    TEST::RamDiskT m_disk;
    TEST::NullWriterC m_writer; // outlives the controller's ports that write to it
    ControllerC m_controller;
};

TEST_F(OwiControllerTest, PortsComeAndGoByIndex)
{
    SubControllerContainerC& ports = m_controller.getContainer();
    EXPECT_EQ(RC_IVPARAM, m_controller.connectPort(8, nullptr, &m_writer));
    EXPECT_EQ(RC_IVPARAM, m_controller.connectPort(2, nullptr, nullptr));
    EXPECT_EQ(nullptr, ports.getSubController(2));

    ASSERT_EQ(RC_OK, m_controller.connectPort(2, nullptr, &m_writer));
    SubControllerC* port = ports.getSubController(2);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(2, port->getPortIndex());
    EXPECT_FALSE(port->isReady()) << "a port without reader is only written to";

    // Connected again: the same sub-controller, only the reader may change.
    ASSERT_EQ(RC_OK, m_controller.connectPort(2, nullptr, &m_writer));
    EXPECT_EQ(port, ports.getSubController(2));
    // Another writer: the port is made again and writes there, never to the old one.
    TEST::NullWriterC otherWriter;
    ASSERT_EQ(RC_OK, m_controller.connectPort(2, nullptr, &otherWriter));
    port = ports.getSubController(2);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(&otherWriter, &port->getWriter());
    ASSERT_EQ(RC_OK, m_controller.connectPort(2, nullptr, &m_writer));
    port = ports.getSubController(2);
    ASSERT_EQ(&m_writer, &port->getWriter());

    EXPECT_EQ(RC_IVPARAM, m_controller.setTerminalMode(3, true)) << "no sub-controller";
    EXPECT_EQ(RC_IVPARAM, m_controller.setPortReader(3, nullptr));
    EXPECT_EQ(RC_IVPARAM, m_controller.setTerminalMode(9, true));
    EXPECT_EQ(RC_OK, m_controller.disconnectPort(3)) << "a port never connected";

    // Without configurator the receiver-board side cannot be told: a
    // failure, and nothing changed.
    EXPECT_EQ(RC_FATAL, m_controller.setTerminalMode(2, true));
    EXPECT_FALSE(port->isTerminalMode());
    EXPECT_FALSE(port->isTerminalSession());
    EXPECT_FALSE(port->getMessageTable().isSuspended(MessageTableC::GROUP_NMEA));
    EXPECT_EQ(RC_FATAL, m_controller.disconnectPort(2));
    EXPECT_EQ(port, ports.getSubController(2));
}

TEST_F(OwiControllerTest, TerminalModeAndReaderSuspendTheOutputGroups)
{
    using G = MessageTableC::GroupT;
    ASSERT_EQ(RC_OK, m_controller.connectPort(5, nullptr, &m_writer));
    SubControllerC& port = *m_controller.getContainer().getSubController(5);
    MessageTableC& table = port.getMessageTable();
    auto suspended = [&table] {
        return std::vector<bool>{table.isSuspended(G::GROUP_BINARY), table.isSuspended(G::GROUP_TEXT),
                                 table.isSuspended(G::GROUP_NMEA)};
    };
    // Without reader only the NMEA outputs run.
    EXPECT_EQ((std::vector<bool>{true, true, false}), suspended());

    TEST::NullReaderC reader;
    ASSERT_EQ(RC_OK, m_controller.setPortReader(5, &reader));
    EXPECT_EQ((std::vector<bool>{false, false, false}), suspended());
    EXPECT_EQ(2, reader.attached) << "the QX2 and the text decoder read the port";

    port.setTerminalMode(true);
    EXPECT_EQ((std::vector<bool>{true, true, true}), suspended());
    ASSERT_EQ(RC_OK, m_controller.setPortReader(5, nullptr));
    EXPECT_EQ(0, reader.attached) << "nothing stays on a reader that goes";
    port.setTerminalMode(false);
    EXPECT_EQ((std::vector<bool>{false, false, false}), suspended());
    EXPECT_FALSE(port.isTerminalSession());
}

// A child whose stop lets a port change from another thread happen while
// the controller's stop is at it: it waits until the change has ended, or
// until the changing thread sleeps on a lock the stopping thread holds, so
// that the change waits for the stop.
class PausingStopC : public BSS::TSK::SysComponentC {
public:
    void stop(BSS::TSK::StopModeT) override
    {
        m_stopper = OS::ThisThread::id();
        EXPECT_TRUE(TestSupport::eventually([this] {
            return m_portChanged || (m_changer != 0 && m_lockWaits.seen(m_changer, m_stopper));
        })) << "the port change neither ended nor waited for the stop";
    }
    // On the changing thread: returns once the stop has come to this child.
    void waitUntilStopping()
    {
        m_changer = OS::ThisThread::id();
        EXPECT_TRUE(TestSupport::eventually([this] { return m_stopper != 0; }));
    }
    void portChanged() { m_portChanged = true; }

private:
    TestSupport::LockWaits m_lockWaits;
    std::atomic<uint32_t> m_stopper{0}; // the threads' ids, 0 until known
    std::atomic<uint32_t> m_changer{0};
    std::atomic<bool> m_portChanged{false};
};

// The interfaces' task connects a port with another writer while the
// controller stops: the old port is deleted only once the stop has walked
// past it (under the address sanitizer a walk on to a deleted port fails).
TEST_F(OwiControllerTest, APortMadeAgainWhileTheControllerStopsWaitsForTheStop)
{
    ASSERT_EQ(RC_OK, m_controller.connectPort(2, nullptr, &m_writer));
    PausingStopC pausing;
    m_controller.addComponent(&pausing); // stopped first, the port right after it
    TEST::NullWriterC otherWriter;
    long connected = RC_NOTOK;
    std::thread interfaces([&] {
        pausing.waitUntilStopping();
        connected = m_controller.connectPort(2, nullptr, &otherWriter);
        pausing.portChanged();
    });
    m_controller.stop(BSS::TSK::StopModeT{});
    interfaces.join();
    EXPECT_EQ(RC_OK, connected);
    SubControllerC* port = m_controller.getContainer().getSubController(2);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(&otherWriter, &port->getWriter());
    m_controller.removeComponent(&pausing);
    ASSERT_EQ(RC_OK, m_controller.connectPort(2, nullptr, &m_writer)); // the port goes before otherWriter
}

TEST_F(OwiControllerTest, PortMasksAddressPortsOneToSeven)
{
    const unsigned char expected[] = {254, 2, 4, 8, 16, 32, 64, 128, 255};
    for (unsigned char index = 0; index < sizeof expected; ++index) {
        EXPECT_EQ(expected[index], SubControllerContainerC::getPortMask(index)) << int(index);
    }
}

TEST_F(OwiControllerTest, ASecondControllerGetsNoStoreAndNoPanic)
{
    EXPECT_TRUE(m_controller.getConfigStore().isServing());
    ControllerC second;
    EXPECT_FALSE(second.getConfigStore().isServing());
    EXPECT_EQ(RC_NOTOK, second.getConfigStore().deleteRecord(1, 0));
}

} // namespace
} // namespace OWI
