// The receiver's message log on a port: paged through five entries at a
// time, newest first, for "MSG" requests; or each new entry as the logger
// records it. Pages are read at the far end of a pseudo-terminal and split
// by an independent NMEA reader.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgMessageLog.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiPtyPort.h"
#include "OwiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OWI::TEST {
namespace {

// The system root the logger belongs to, with the hardware that gives it
// its directory on the RAM disk.
class LogRootC : public CMN::CommonSystemC {
public:
    LogRootC()
    {
        addComponent(&m_services);
        getDatController()->connect(m_services.getCommonHardwareController());
    }
    ~LogRootC() override { removeComponent(&m_services); }

    CCF::CommonConfiguratorC* getConfigurator() override { return nullptr; }
    CSC::CommonSystemControllerC* getSystemController() override { return nullptr; }
    BSS::BasicSysServiceControllerC* getSysServiceController() override { return &m_services; }
    CMN::DBG::DbgConfiguratorC* getDebugConfigurator() override { return nullptr; }
    CDV::DeviceDataControllerC* getDeviceDataController() override { return nullptr; }
    signed char getDisplayType() override { return 2; }

    CDT::LOG::MessageLoggerC& logger() { return *getDatController()->getMessageLogger(); }

private:
    BSS::BasicSysServiceControllerC m_services;
};

MsgRequestT messageLogRequest(bool binary, unsigned char rate, unsigned char type)
{
    return MsgRequestBuilderC(0).binary(binary).code("MSG").rate(rate).u8(type);
}

// A page as the independent reader splits it: page flag, count, then per
// entry time, date and text.
struct PageT {
    std::string flag;
    std::vector<std::string> texts;
};

PageT readPage(const std::string& sentence)
{
    const std::vector<NMEA::TEST::ParsedT> parsed = NMEA::TEST::parseIndependently(sentence);
    PageT page;
    if (parsed.size() != 1 || parsed[0].status != "ok" || parsed[0].at("d1") != "MSG") {
        ADD_FAILURE() << "not a message log page: " << sentence;
        return page;
    }
    const NMEA::TEST::ParsedT& p = parsed[0];
    page.flag = p.at("d2");
    const unsigned count = std::stoul(p.at("d3"));
    for (unsigned i = 0; i < count; ++i) {
        page.texts.push_back(p.at("d" + std::to_string(6 + 3 * i)));
    }
    return page;
}

class MessageLogTest : public testing::Test {
protected:
    RamDiskT m_disk;
    LogRootC m_root;
    SubControllerContainerC m_container;
    PtyPortT m_line{m_container};

    SubControllerC& port() { return m_line.port(); }
    void log(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_root.logger().logMessage(("entry " + std::to_string(i)).c_str());
        }
    }
    PageT page(unsigned char type)
    {
        EXPECT_EQ(RESULT_DONE, port().procOneShotRequest(messageLogRequest(false, RATE_ONCE, type)));
        return readPage(m_line.line());
    }
};

TEST_F(MessageLogTest, PagesGoThroughTheLogNewestFirstFiveAtATime)
{
    log(12);
    struct StepT {
        unsigned char type;
        const char* flag;
        std::vector<std::string> texts;
    };
    const StepT steps[] = {
        {0, "0", {"entry 11", "entry 10", "entry 9", "entry 8", "entry 7"}},
        {1, "0", {"entry 6", "entry 5", "entry 4", "entry 3", "entry 2"}},
        {1, "1", {"entry 1", "entry 0"}},
        {1, "1", {}},
        {2, "1", {}}, // the last page again
        {0, "0", {"entry 11", "entry 10", "entry 9", "entry 8", "entry 7"}}, // from the newest again
    };
    for (const StepT& step : steps) {
        SCOPED_TRACE(int(step.type));
        const PageT got = page(step.type);
        EXPECT_EQ(step.flag, got.flag);
        EXPECT_EQ(step.texts, got.texts);
    }

    // Type 3 ends the paging: the text request is acknowledged, the binary one is not.
    EXPECT_EQ(RESULT_DONE, port().procOneShotRequest(messageLogRequest(false, RATE_ONCE, 3)));
    EXPECT_EQ(PtyPortT::makerText("ACK,MSG,0"), m_line.line());
    EXPECT_EQ(RESULT_DONE, port().procOneShotRequest(messageLogRequest(true, RATE_ONCE, 3)));
    EXPECT_EQ(PtyPortT::endMark(), m_line.lineUpToEndMark());
    // A next run starts at the newest entry.
    EXPECT_EQ("entry 11", page(1).texts.at(0)) << "after type 3 paging starts over";
}

TEST_F(MessageLogTest, AnEmptiedLogGivesAnEmptyLastPage)
{
    log(3);
    EXPECT_EQ(3u, page(0).texts.size());
    ASSERT_EQ(m_root.logger().deleteMessages(), CPI::RC_OK);
    const PageT empty = page(1);
    EXPECT_EQ("1", empty.flag);
    EXPECT_TRUE(empty.texts.empty());
}

TEST_F(MessageLogTest, TextsThatWouldBreakTheSentenceAreCarriedWithBlanks)
{
    m_root.logger().logMessage("Battery low, 10 % left * soon");
    EXPECT_EQ(std::vector<std::string>{"Battery low  10 % left   soon"}, page(0).texts);
}

TEST_F(MessageLogTest, AnOutputOnNewEntriesSendsEachAsItIsLogged)
{
    ASSERT_EQ(RESULT_DONE, port().getMessageTable().configureOutput(messageLogRequest(false, RATE_ON_NEW_DATA, 0),
                                                                       false));
    for (const char* text : {"entry 0", "entry 1"}) {
        m_root.logger().logMessage(text);
        m_line.settle({});
        const PageT got = readPage(m_line.line());
        EXPECT_EQ("2", got.flag);
        EXPECT_EQ(std::vector<std::string>{text}, got.texts);
    }
    port().getMessageTable().removeSlot(32);
    log(1);
    m_line.settle({});
    EXPECT_EQ(PtyPortT::endMark(), m_line.lineUpToEndMark());
}

TEST_F(MessageLogTest, APageThatDidNotGoOutIsAFailure)
{
    log(1);
    BSS::HAL::ExtRS232PortC closed(PtyPortT::SERIAL_PORT + 1);
    NullReaderC reader;
    SubControllerC silent(m_container, &reader, closed, 2);
    EXPECT_EQ(RESULT_ANSWER_FAILED, silent.procOneShotRequest(messageLogRequest(false, RATE_ONCE, 0)));
    MsgMessageLogC direct(false, 156, RATE_ON_NEW_DATA, &silent);
    EXPECT_NE(CPI::RC_OK, direct.request(0, 0));
}

} // namespace
} // namespace OWI::TEST
