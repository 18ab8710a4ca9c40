// Commands 830 and 831 in the running firmware: a rover taking CMR/CMR+
// corrections on serial port 1 (a pseudo-terminal) from a reference that
// reports low memory and a good battery in its CMR+ station record, and a
// rover of another correction format.
#include "GBL_GpsRefStatusCmd.h"
#include "LinkFirmwareFixture.h"

#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_FactoryContainer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace GblRefStatusCmdTests {

using GBL::TEST::LINK_PORT;

constexpr uint8_t REFERENCE_ID = 12;
constexpr uint8_t CMR_ANY = 0; // the input's CMR variant that takes CMR and CMR+

class RefStatusCmdTest : public GBL::TEST::LinkFirmwareTest {
protected:
    static void roverOnLinkPort(uint8_t format, uint8_t cmrVariant)
    {
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(LINK_PORT);
        entry.m_ucFormat = format;
        entry.m_ucCmrVariant = cmrVariant;
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
    }
    // The reference's CMR+ station record, every page of it, as it goes
    // out on the line.
    static RelTest::BytesT stationRecord(bool lowBattery, bool lowMemory)
    {
        RelTest::BufferWriterC bytes;
        CIO::CMR::CMRHiEncoderC encoder(&bytes);
        const CIO::CMR::CMRPlus1MsgT status{REFERENCE_ID, lowBattery, lowMemory, true, 0, 0, 0};
        const CIO::CMR::CMRPlus2MsgT position{REFERENCE_ID, 4075580123.0, 1500, 931854456.0, 0, 4801568789.0, 0, 11};
        CIO::CMR::CMRPlus3MsgT name{};
        name.uiStationId = REFERENCE_ID;
        std::memcpy(name.szShortId, "REF12   ", 8);
        name.uiLength = 27;
        encoder.procCMRPlus1(&status);
        encoder.procCMRPlus2(&position);
        encoder.procCMRPlus3(&name);
        encoder.scheduleScrollingMsg(true, REFERENCE_ID);
        for (int page = 0; page < 16; ++page) { // more than the record's pages: it starts over
            encoder.scheduleScrollingMsg(false, REFERENCE_ID);
        }
        return bytes.take();
    }
    template <class Cmd>
    static std::unique_ptr<Cmd> command(long id)
    {
        std::unique_ptr<UTL::CommandI> made(ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(id));
        auto* typed = dynamic_cast<Cmd*>(made.get());
        if (typed != nullptr) {
            (void)made.release(); // now owned as `typed`
        }
        return std::unique_ptr<Cmd>(typed);
    }
};

TEST_F(RefStatusCmdTest, ACmrPlusReferenceThatReportedAnswersOkWithOnlyTheCmrValueSet)
{
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort(QCF::FORMAT_CMR, CMR_ANY));
    auto battery = command<GBL::GpsRefBatteryStatusCmdC>(831);
    auto memory = command<GBL::GpsRefMemoryStatusCmdC>(830);
    ASSERT_NE(battery, nullptr);
    ASSERT_NE(memory, nullptr);
    // Nothing reported yet: the controller's answer, the cleared results.
    EXPECT_EQ(battery->Execute(), CPI::RC_NA);
    EXPECT_EQ(battery->GetCmrValue(), 1);
    EXPECT_EQ(memory->Execute(), CPI::RC_NA);
    EXPECT_EQ(memory->GetCmrValue(), 0);

    m_pty.write(stationRecord(false, true));
    ASSERT_TRUE(TestSupport::eventually([&] { return memory->Execute() == CPI::RC_OK; }));
    EXPECT_EQ(memory->GetDataFormat(), GBL::ConfigRealTimeModeModelC::RTD_CmrCmrPlus);
    EXPECT_EQ(memory->GetCmrValue(), 1);
    EXPECT_EQ(memory->GetArvenaValue(), 0);
    EXPECT_EQ(memory->GetArvenaMinutes(), (std::array<uint16_t, 2>{0, 0}));

    EXPECT_EQ(battery->Execute(), CPI::RC_OK);
    EXPECT_EQ(battery->GetDataFormat(), GBL::ConfigRealTimeModeModelC::RTD_CmrCmrPlus);
    EXPECT_EQ(battery->GetCmrValue(), 0) << "the battery is not low";
    EXPECT_EQ(battery->GetArvenaValue(), 0u);
    EXPECT_EQ(battery->GetArvenaLevels(), (std::array<uint8_t, 3>{0, 0, 0}));
}

// Formats without a report of the reference: nothing is asked.
TEST_F(RefStatusCmdTest, RtcmFormatsAndNoRealTimeAnswerIvResultWithClearedResults)
{
    struct CaseT {
        const char* what;
        bool rover;
        uint8_t format;
        GBL::ConfigRealTimeModeModelC::RealTimeDataT data;
    };
    const CaseT cases[] = {
        {"RTCM 3 rover", true, QCF::FORMAT_RTCM3, GBL::ConfigRealTimeModeModelC::RTD_Rtcm3},
        {"no real time", false, 0, GBL::ConfigRealTimeModeModelC::RTD_None},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rover) {
            ASSERT_NO_FATAL_FAILURE(roverOnLinkPort(c.format, CMR_ANY));
        } else {
            ASSERT_EQ(CPI::RC_OK, QCF::RtmeInConfigC().activate(false));
        }
        auto battery = command<GBL::GpsRefBatteryStatusCmdC>(831);
        auto memory = command<GBL::GpsRefMemoryStatusCmdC>(830);
        ASSERT_NE(battery, nullptr);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(battery->Execute(), CPI::RC_IVRESULT);
        EXPECT_EQ(battery->GetDataFormat(), c.data);
        EXPECT_EQ(battery->GetCmrValue(), 1);
        EXPECT_EQ(battery->GetArvenaValue(), 0u);
        EXPECT_EQ(memory->Execute(), CPI::RC_IVRESULT);
        EXPECT_EQ(memory->GetDataFormat(), c.data);
        EXPECT_EQ(memory->GetCmrValue(), 0);
    }
}

} // namespace GblRefStatusCmdTests
