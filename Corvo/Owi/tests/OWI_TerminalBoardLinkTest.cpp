// A terminal heard on a port: the interface lends the receiver board's link
// of that port its decoded requests and its writer, so that the board's
// version is asked and read over the line, and takes them back when the
// port goes.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cdv/tests/CDV_RxBoardDoubles.h"
#include "OwiConfiguredLine.h"
#include "TestSupport.h"

#include <chrono>
#include <thread>
#include <vector>

namespace OWI::TEST {
namespace {

using TerminalBoardLinkTest = ConfiguredLineTest;

TEST_F(TerminalBoardLinkTest, TheBoardsVersionIsAskedAndReadOverTheLineItWasHeardOn)
{
    BSS::TSK::CommandTaskC* task = m_configurator->getConfiguratorTask();
    task->start(BSS::TSK::StartModeT{});
    CDV::TEST::VersionEventsC events;
    events.attach(interfaces()->getRxVersionInfoSubject());

    interfaces()->notifyTerminalDetection(LINE_PORT, 0);
    // The request reaches the far end through the lent writer.
    const BytesT request = nextFrame();
    ASSERT_GT(request.size(), 8u);
    EXPECT_EQ(0x82, request[4]);
    EXPECT_EQ(0x13, request[8]);
    const CDV::TEST::Bytes record = {1, 2, 9, 0x16, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                                     5, 'B', 'o', 'a', 'r', 'd', 1, 'x', 0x34, 0x12};
    m_pty.write(CDV::TEST::frame(0x13, -1, record));
    // The answer comes back through the port's request decoder.
    ASSERT_TRUE(TestSupport::eventually([&] { return !events.seen().empty(); }));
    EXPECT_EQ(1, events.seen().front().first);
    CDV::RxVersionInfoC info;
    ASSERT_EQ(CPI::RC_OK, interfaces()->getRxVersionInfo(info));
    EXPECT_STREQ("Board", info.text1);

    // Kept for the controller terminal from now on; then the port goes and
    // the link lets go of its reader and writer.
    ASSERT_EQ(CPI::RC_OK, interfaces()->closePort(LINE_PORT));
    ASSERT_EQ(CPI::RC_OK, m_owi->disconnectPort(LINE_PORT));
    CDV::RxCommunicationControllerC* board = nullptr;
    ASSERT_EQ(CPI::RC_OK, interfaces()->getRxController(board));
    EXPECT_EQ(CPI::RC_NOTOK, board->getRxVersionInfo(info)) << "no reader: refused at once";

    events.detach();
    task->stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task->waitForStop(TestSupport::HANG_BOUND_MS));
}

} // namespace
} // namespace OWI::TEST
