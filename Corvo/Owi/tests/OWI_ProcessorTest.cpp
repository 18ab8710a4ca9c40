// A port's request side: QX2 frames through the frame decoder, the request
// decoder and the processor, answered on the port's writer; the text
// acknowledgements of the same processor for requests that came as text.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_QX2_Decoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_QX2_HiDecoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace OWI;
using namespace OWI::TEST;

namespace {

// Keeps the written bytes in one run, so two answers in a row show up as a longer byte string and
// not as two writes. The binary and the text encoder of the fixture share one such writer, which
// lets both kinds of answer be checked in the same place.
class ProcessorCaptureWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void discardWr() override {}
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
    BytesT bytes;
};

// "$PKVAR,ACK,<code>,<result>*hh\r\n" with its checksum worked out here.
std::string textAck(const std::string& code, unsigned result)
{
    const std::string body = "PKVAR,ACK," + code + "," + std::to_string(result);
    // The checksum is the XOR of the characters between the dollar sign and the asterisk; neither
    // of these two takes part in it.
    unsigned char sum = 0;
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// Wires one port along the path of a request: send() feeds the frame decoder, which hands on to
// the request decoder, which calls the processor, whose answer ends up in the writer. Members are
// built in the order of their declaration and later ones refer to earlier ones, so the writer has
// to stay ahead of the port and the encoders.
class ProcessorTest : public testing::Test {
protected:
    explicit ProcessorTest(unsigned char portIndex = 1) : port(container, nullptr, writer, portIndex)
    {
        frames.attach(&requests);
        requests.attach(&processor);
    }
    ~ProcessorTest() override
    {
        // The links are undone while both ends still exist, since the members are destroyed only
        // after this body has run.
        requests.detach(&processor);
        frames.detach(&requests);
    }
    void send(const BytesT& frame) { frames.procReadData(frame.data(), static_cast<unsigned short>(frame.size())); }
    BytesT answer()
    {
        BytesT out;
        // The swap hands over what was captured and leaves the writer empty, so the next call
        // shows only what came since.
        out.swap(writer.bytes);
        return out;
    }

    RamDiskT disk;
    SubControllerContainerC container;
    ProcessorCaptureWriterC writer;
    SubControllerC port;
    QX2::EncoderC qx2{&writer};
    NMEA::EncoderC text{&writer};
    QX2::DecoderC frames{qx2};
    QX2::HiDecoderC requests;
    ProcessorC processor{&port, qx2, text};
};

} // namespace

// Acknowledgement frames written by hand: 9C AE, length 8, id 252, the
// acknowledged id and sub-id, the result, and the negated byte sum.
TEST_F(ProcessorTest, BinaryRequestsAreAcknowledgedOnce)
{
    struct CaseT {
        const char* name;
        BytesT request;
        BytesT ack;
    };
    const CaseT cases[] = {
        {"antenna height out of range", BodyC().u8(0).f32(1000.0F).u8(0).frame(250, 128),
         {0x9C, 0xAE, 0x08, 0x00, 0xFC, 0xFA, 0x80, 0x02, 0x80, 0xFD}},
        {"class 136 without selector", BodyC().frame(136),
         {0x9C, 0xAE, 0x08, 0x00, 0xFC, 0x88, 0x00, 0x02, 0x72, 0xFE}},
        {"mode check only, accepted", BodyC().frame(250, 157),
         {0x9C, 0xAE, 0x08, 0x00, 0xFC, 0xFA, 0x9D, 0x00, 0x65, 0xFD}},
        {"position rate outside the table", BodyC().u8(99).frame(250, 152),
         {0x9C, 0xAE, 0x08, 0x00, 0xFC, 0xFA, 0x98, 0x02, 0x68, 0xFD}},
        {"INI date out of range", BodyC().u8(1).u8(32).u8(1).u8(26).u8(0).u8(0).u8(0).u16(0).frame(133),
         {0x9C, 0xAE, 0x08, 0x00, 0xFC, 0x85, 0x00, 0x02, 0x75, 0xFE}},
    };
    // The whole capture is compared, so a second acknowledgement or a stray byte fails the case.
    // In the first row the sum is 08 + 00 + FC + FA + 80 + 02 = 0x0280, negated 0xFD80, which goes
    // low byte first as 80 FD.
    for (const CaseT& c : cases) {
        send(c.request);
        EXPECT_EQ(answer(), c.ack) << c.name;
    }
}

TEST_F(ProcessorTest, WrongChecksumIsAnsweredWithResult1)
{
    BytesT bad = BodyC().u8(0).f32(1.0F).u8(0).frame(250, 128);
    // Byte 7 lies in the float, behind the six header bytes and the first body byte. Id and sub-id
    // stay intact, so the answer can still name 250 and 128.
    bad[7] ^= 0x40;
    send(bad);
    EXPECT_EQ(answer(), (BytesT{0x9C, 0xAE, 0x08, 0x00, 0xFC, 0xFA, 0x80, 0x01, 0x81, 0xFD}));

    // Without sub-id the acknowledgement carries 0.
    bad = BodyC().u8(0).frame(133);
    // An id without sub-id has a header of five bytes, so byte 5 is already the body.
    bad[5] ^= 0x01;
    send(bad);
    EXPECT_EQ(answer(), (BytesT{0x9C, 0xAE, 0x08, 0x00, 0xFC, 0x85, 0x00, 0x01, 0x76, 0xFE}));

    // The good frame that follows is still decoded and answered.
    send(BodyC().u8(0).f32(1000.0F).u8(0).frame(250, 128));
    EXPECT_EQ(answer().size(), 10u);
}

TEST_F(ProcessorTest, TextRequestsGetTheTextAcknowledgement)
{
    // The processor is called directly here, without the decoders. A request whose binary flag is
    // not set is answered as text.
    AhtRequestT aht;
    aht.height = 1000.0F;
    processor.procAHT(aht);
    EXPECT_EQ(writer.text(), textAck("AHT", 2));
    answer();

    processor.procUnknownRequest("XYZ");
    EXPECT_EQ(writer.text(), textAck("XYZ", 3));
    answer();
    processor.procRejectedRequest("PRT");
    EXPECT_EQ(writer.text(), textAck("PRT", 1));
    answer();

    // The message log request: text answered with 0, binary not at all.
    MsgLogRequestT msg;
    msg.keep = 1;
    processor.procMSG(msg);
    EXPECT_EQ(writer.text(), textAck("MSG", 0));
    answer();
    msg.binary = 1;
    processor.procMSG(msg);
    EXPECT_TRUE(answer().empty());
}

TEST_F(ProcessorTest, RestrictedRemoteControlRefusesTheMarkedRequests)
{
    QCF::CorvoConfiguratorC configurator;
    // The container keeps a pointer to a local object that is destroyed before the fixture is,
    // which is why the pointer is taken back at the end of the test.
    container.setConfigurator(&configurator);
    configurator.restrictRemoteControl(true);

    struct CaseT {
        const char* name;
        BytesT request;
        unsigned char ackSubId;
        unsigned char result;
    };
    const CaseT cases[] = {
        {"LOG", BodyC().u8(99).u8(0).u8(4).u8(1).u32(0).str("J").str("I").f32(1).u8(0).frame(250, 134), 134, 5},
        {"POB", BodyC().frame(250, 138), 138, 5},
        {"CNF", BodyC().str("SET").frame(250, 153), 153, 5},
        {"FMT", BodyC().u8(1).str("L").frame(250, 143), 143, 5},
        {"PRT is not marked", BodyC().u8(1).u8(6).u8(0).u8(9).u8(1).u8(0).frame(250, 130), 130, 2},
    };
    // The last row gives 2 and not 5: it gets past the restriction and is then judged by its
    // values.
    for (const CaseT& c : cases) {
        send(c.request);
        const BytesT ack = answer();
        ASSERT_EQ(ack.size(), 10u) << c.name;
        EXPECT_EQ(ack[4], 252) << c.name;
        EXPECT_EQ(ack[6], c.ackSubId) << c.name;
        EXPECT_EQ(ack[7], c.result) << c.name;
    }
    configurator.restrictRemoteControl(false);
    send(BodyC().str("SET").frame(250, 153));
    EXPECT_EQ(answer()[7], RESULT_NOT_AVAILABLE) << "accepted: no stored set of that name";
    container.setConfigurator(nullptr);
}

namespace {
class ExtraPortProcessorTest : public ProcessorTest {
protected:
    // Index 6 comes back in the origin as 0x0102, group 1 and port 2.
    ExtraPortProcessorTest() : ProcessorTest(6) {}
};
} // namespace

// An application message on port 6 is stored with the optional group in
// the origin's high byte and the port within the group in its low byte.
TEST_F(ExtraPortProcessorTest, ApplicationMessagesAreStoredWithTheirOrigin)
{
    CDV::DeviceDataControllerC deviceData;
    container.setDeviceDataController(&deviceData);
    send(BodyC().u8(3).u16(0x1234).u8('h').u8('i').frame(204));
    CDV::ApplMessageControllerC& store = *deviceData.getApplMessageController();
    const unsigned short handle = store.getLatestApplMessageHnd();
    // 0xFFFF is the handle for no stored message; going on with it would make the checks below
    // meaningless.
    ASSERT_NE(handle, 0xFFFF);
    CIO::QX2::MsgCCHdrT header{};
    unsigned char data[8];
    unsigned short length = 0;
    unsigned short origin = 0;
    ASSERT_EQ(store.getApplMessage(handle, header, data, sizeof data, length, origin), 0);
    EXPECT_EQ(header.unApplId, 0x1234);
    EXPECT_EQ(std::string(data, data + length), "hi");
    EXPECT_EQ(origin, 0x0102);
    EXPECT_TRUE(answer().empty());

    // A class-249 message outside a terminal session is dropped silently.
    send(BodyC().u8(1).u8(2).frame(249));
    EXPECT_TRUE(answer().empty());
    container.setDeviceDataController(nullptr);
}
