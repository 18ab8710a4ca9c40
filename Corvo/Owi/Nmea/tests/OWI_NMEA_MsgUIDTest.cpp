// The correction-link identification sentence: its framing, silence while
// it is suspended or no real-time input is active, and its result when the
// port refuses it.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgUID.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace OWI::NMEA {
namespace {

// Keeps what the port is sent.
class LineC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        text.append(reinterpret_cast<const char*>(data), length);
        return CPI::RC_OK;
    }
    void discardWr() override {}
    std::string text;
};

// "$<body>*hh\r\n" with the checksum worked out here.
std::string sentence(const std::string& body)
{
    unsigned char sum = 0;
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char trailer[8];
    std::snprintf(trailer, sizeof trailer, "*%02X\r\n", sum);
    return "$" + body + trailer;
}

class MsgUIDTest : public testing::Test {
protected:
    OWI::TEST::RamDiskT disk;
    SubControllerContainerC container;
    LineC line;
    SubControllerC port{container, nullptr, line, 1};
};

TEST_F(MsgUIDTest, SentWithBothIdentificationsOnlyWhenItMaySpeak)
{
    // No configuration: no entry, so both identifications are empty, and no
    // real-time input is active.
    MsgUIDC required(151, 8, &port, true, 0, true);
    EXPECT_STREQ("", required.getUserId1());
    EXPECT_EQ(CPI::RC_OK, required.request(0, 0));
    EXPECT_EQ("", line.text) << "silent without an active real-time input";

    MsgUIDC free(151, 8, &port, true, 5, false);
    EXPECT_EQ(CPI::RC_OK, free.request(0, 0));
    EXPECT_EQ(sentence("GPUID,,"), line.text);

    line.text.clear();
    free.setActive(false);
    EXPECT_EQ(CPI::RC_OK, free.request(0, 0));
    EXPECT_EQ("", line.text) << "a suspended output sends nothing";
}

// A sentence the port did not take is told apart from one that went out,
// as every message does.
TEST_F(MsgUIDTest, ASentenceThePortRefusedIsNotSent)
{
    OWI::TEST::KeepingWriterC refusing;
    SubControllerC refusingPort{container, nullptr, refusing, 2};
    MsgUIDC uid(151, 8, &refusingPort, true, 0, false);
    refusing.failing = true;
    EXPECT_EQ(RC_NOT_SENT, uid.request(0, 0));
    refusing.failing = false;
    EXPECT_EQ(CPI::RC_OK, uid.request(0, 0));
    EXPECT_EQ(sentence("GPUID,,"), std::string(refusing.written.begin(), refusing.written.end()));
}

TEST_F(MsgUIDTest, TheTableMakesTheCorrectionLinkSentencesInTheirSlots)
{
    MessageTableC& table = port.getMessageTable();
    table.addCorrectionGga(1);
    const MsgBaseC* gga = table.getMessage(MessageTableC::CORRECTION_GGA_SLOT);
    ASSERT_NE(nullptr, dynamic_cast<const MsgGGAC*>(gga));
    EXPECT_EQ(150, gga->getMsgId());
    EXPECT_EQ(8, gga->getRate());
    EXPECT_TRUE(table.getOutputTimer().getQueue().contains(gga));
    table.addCorrectionUid(3);
    const MsgBaseC* uid = table.getMessage(MessageTableC::CORRECTION_UID_SLOT);
    ASSERT_NE(nullptr, dynamic_cast<const MsgUIDC*>(uid));
    EXPECT_EQ(151, uid->getMsgId());
    EXPECT_EQ(8, uid->getRate());
    EXPECT_FALSE(uid->isBinary());
    EXPECT_TRUE(table.getOutputTimer().getQueue().contains(uid));
    table.close();
}

} // namespace
} // namespace OWI::NMEA
