/*
 * Checks the raw packet codec in both directions, and the NMEA name lookup beside it. Decoder
 * cases are fed in the pieces a port would deliver and the collected requests compared; encoder
 * replies are caught in a buffer writer. The echo test joins both halves, with a default consumer
 * answering through the encoder.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Com/CIO_COM_RawConsumer.h"
#include "Cio/Cio_Com/CIO_COM_RawDecoder.h"
#include "Cio/Cio_Com/CIO_COM_RawEncoder.h"
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cio/Cio_Nmea/CIO_NMEA_MessageName.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <string>

using namespace CIO::COM;
using CIO::TEST::BytesT;

namespace {

class RequestCollectorC : public RawConsumerC {
public:
    void procRequest(const unsigned char* bytes, unsigned short length) override
    {
        // Copies the bytes so that the comparison can run after feeding is over.
        requests.emplace_back(bytes, bytes + length);
    }
    std::vector<BytesT> requests;
};

class RawCodecBufferWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return 0;
    }
    void discardWr() override {}
    BytesT bytes;
};

// Feeds as a port does: up to and including the first trigger byte each time.
void feedAsPort(RawDecoderC& decoder, const BytesT& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && !decoder.getReadLimits()->isTrigger(bytes[end])) {
            ++end;
        }
        // The + 1 takes the trigger byte along; without a further trigger, end already equals the
        // size and min keeps it there.
        end = std::min(end + 1, bytes.size());
        decoder.procReadData(bytes.data() + at, static_cast<unsigned short>(end - at));
        at = end;
    }
}

struct RawCaseT {
    const char* name;
    bool single;
    BytesT input;
    std::vector<BytesT> requests;
};

} // namespace

TEST(RawDecoder, PacketsEscapesAndSingleBytes)
{
    // 1030 bytes and a CR must vanish whole, while the short packet after them still arrives.
    BytesT overlong(1030, 'x');
    overlong.push_back(0x0D);
    overlong.insert(overlong.end(), {0x31, 0x0D});
    // DD 02 stands for a data byte 0D and DD DD for a single DD. Any packet with another escape is
    // lost up to its CR, so 41 DD 41 0D 42 0D yields just {42}.
    const RawCaseT cases[] = {
        {"escaped CR", true, {0x41, 0xDD, 0x02, 0x42, 0x0D}, {{0x41, 0x0D, 0x42}}},
        {"escaped escape", true, {0xDD, 0xDD, 0x0D}, {{0xDD}}},
        {"bad escape drops the packet", true, {0x41, 0xDD, 0x41, 0x0D, 0x42, 0x0D}, {{0x42}}},
        {"LF before a packet", true, {0x0A, 0x41, 0x0D}, {{0x41}}},
        {"single byte packet", true, {0x40, 0x41, 0x0D}, {{0x40}, {0x41}}},
        {"0x40 is an ordinary first byte otherwise", false, {0x40, 0x41, 0x0D}, {{0x40, 0x41}}},
        {"over-long packet is dropped whole", true, overlong, {{0x31}}},
    };
    for (const RawCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        RawDecoderC decoder;
        decoder.setBinaryMode(true, c.single);
        RequestCollectorC collector;
        decoder.attach(&collector);
        feedAsPort(decoder, c.input);
        EXPECT_EQ(collector.requests, c.requests);
        // The decoder's list holds a pointer to the collector, which is destroyed before the
        // decoder, so it is taken off first.
        decoder.detach(&collector);
    }
}

TEST(RawEncoder, RepliesAndLimits)
{
    RawCodecBufferWriterC port;
    RawEncoderC encoder;
    encoder.setWritePort(&port);
    const BytesT reply = {0x41, 0x0D};
    EXPECT_EQ(encoder.procReply(reply.data(), 2), CPI::RC_OK);
    // The data byte 0D goes out as DD 02, so the CR LF behind it is the sole terminator.
    EXPECT_EQ(port.bytes, (BytesT{0x41, 0xDD, 0x02, 0x0D, 0x0A}));

    port.bytes.clear();
    const unsigned char single = 0x40;
    EXPECT_EQ(encoder.procReply(&single, 1), CPI::RC_OK);
    EXPECT_EQ(port.bytes, BytesT{0x40});

    port.bytes.clear();
    encoder.setBinaryMode(false, false);
    encoder.setTerm(false);
    EXPECT_EQ(encoder.procReply(reply.data(), 2), CPI::RC_OK);
    // With both settings off, the data CR goes out unescaped and a lone CR ends the reply.
    EXPECT_EQ(port.bytes, (BytesT{0x41, 0x0D, 0x0D}));

    port.bytes.clear();
    // 1020 bytes is the longest reply accepted here; one more must be refused with nothing
    // written.
    const BytesT fits(1020, 'a');
    EXPECT_EQ(encoder.procReply(fits.data(), 1020), CPI::RC_OK);
    const BytesT tooLong(1021, 'a');
    port.bytes.clear();
    EXPECT_EQ(encoder.procReply(tooLong.data(), 1021), CPI::RC_NOMEMORY);
    EXPECT_TRUE(port.bytes.empty());

    // Without a write port the reply must fail, but the test leaves the exact code open.
    RawEncoderC unconnected;
    EXPECT_NE(unconnected.procReply(reply.data(), 2), CPI::RC_OK);
}

TEST(RawCodec, DefaultConsumerEchoesThroughItsEncoder)
{
    RawCodecBufferWriterC port;
    RawEncoderC encoder;
    encoder.setWritePort(&port);
    RawConsumerC echo(&encoder);
    RawDecoderC decoder;
    decoder.attach(&echo);
    feedAsPort(decoder, {0x41, 0xDD, 0xDD, 0x0D});
    // DD DD is decoded to one DD and escaped again by the encoder, which adds CR LF.
    EXPECT_EQ(port.bytes, (BytesT{0x41, 0xDD, 0xDD, 0x0D, 0x0A}));
    decoder.detach(&echo);
}

TEST(NmeaNames, Table)
{
    EXPECT_EQ(std::string(CIO::NMEA::getMessageName(11)), "RMC");
    EXPECT_EQ(std::string(CIO::NMEA::getMessageName(3)), "GGK_PT");
    // Numbers without a name give the placeholder.
    EXPECT_EQ(std::string(CIO::NMEA::getMessageName(0)), "---");
    EXPECT_EQ(std::string(CIO::NMEA::getMessageName(14)), "---");
    EXPECT_EQ(std::string(CIO::NMEA::getMessageName(255)), "---");
}
