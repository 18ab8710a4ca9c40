/*
 * Checks the sentence decoder and encoder, each against literal sentences and finally against each
 * other. Decoder tests feed bytes in pieces of varying size and compare what a collecting consumer
 * received; encoder tests compare the framed buffer or what a collecting writer was given. The
 * framing helper computes its own checksum, so an error in the encoder cannot hide the same error
 * in the decoder.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Owi/Nmea/OWI_NMEA_Consumer.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace OWI::NMEA;
using CIO::TEST::BytesT;

namespace {

// A sentence framed here independently of the code under test.
std::string framed(const std::string& inner, const char* lineEnd = "\r\n")
{
    // The checksum is the XOR of the bytes between '$' and '*', printed as two upper-case hex
    // digits: "PKVAQ,CTL" gives 2A.
    unsigned char sum = 0;
    for (unsigned char c : inner) {
        sum ^= c;
    }
    // Two digits and the NUL.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return "$" + inner + "*" + digits + lineEnd;
}

BytesT bytesOf(const std::string& text) { return BytesT(text.begin(), text.end()); }

// Records sentences in order of arrival. The decoder does not own it, and the tests declare it
// after the decoder, so they detach it before it is destroyed.
class SentenceCollectorC : public ConsumerC {
public:
    void procSentence(const char* sentence, unsigned short length) override { good.emplace_back(sentence, length); }
    // A bad sentence has no length: kept up to its '*'.
    void procBadSentence(const char* sentence) override { bad.emplace_back(sentence, std::strchr(sentence, '*')); }
    std::vector<std::string> good;
    std::vector<std::string> bad;
};

// Keeps each write as a separate string, so a sentence split over two writes would show up as two
// entries.
class CollectingWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        writes.emplace_back(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    void discardWr() override {}
    std::vector<std::string> writes;
};

// Good sentences are listed with their line end, bad ones only up to the '*', as the collector
// stores them.
struct DecodeCaseT {
    const char* name;
    std::string input;
    std::vector<std::string> good;
    std::vector<std::string> bad;
};

} // namespace

TEST(NmeaDecoder, SentencesAreFramedCheckedAndHandedOn)
{
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    const std::string query = framed("PKVAQ,CTL");
    const std::string zda = framed("GPZDA,201530.00,04,07,2002,00,00");
    // After a bad sentence the search goes on behind its '$', not behind its trailer. In
    // "$AB$CD*07" the whole text has checksum 20 and is bad, but C xor D is 07, so "$CD*07" is
    // good. In the same way a sentence without a checksum field runs on to the '*' of the next one
    // and is reported bad, while that next one is still delivered. The smallest sentence has
    // nothing to sum, hence 00.
    const DecodeCaseT cases[] = {
        {"query with CR LF: length covers both line-end bytes", query, {query}, {}},
        {"a well-known sentence", gga, {gga}, {}},
        {"CR CR LF: the sentence ends at the second CR, the LF is skipped", framed("PKVAQ,CTL", "\r\r\n") + zda,
         {framed("PKVAQ,CTL", "\r\r"), zda}, {}},
        {"lower-case checksum digits are bad", "$PKVAQ,CTL*2a\r\n", {}, {"$PKVAQ,CTL"}},
        {"wrong checksum is bad", "$PKVAQ,CTL*2B\r\n", {}, {"$PKVAQ,CTL"}},
        {"two sentences in one block, in order", query + zda, {query, zda}, {}},
        {"bytes before, between and after sentences are dropped", "xx\r\n" + query + "junk" + zda + "tail\n",
         {query, zda}, {}},
        {"a '$' inside a bad sentence starts a sentence at the same trailer", "$AB$CD*07\r\n", {"$CD*07\r\n"},
         {"$AB$CD"}},
        {"a sentence without its checksum field is never handed on", "$GPZDA,201530.00,04\r\n" + zda,
         {zda}, {"$GPZDA,201530.00,04\r\n$GPZDA,201530.00,04,07,2002,00,00"}},
        {"one checksum digit missing", "$GPZDA,1*6\r\n" + zda, {zda}, {"$GPZDA,1"}},
        {"no CR before the LF is no trailer", "$PKVAQ,CTL*2A\n" + zda, {zda},
         {"$PKVAQ,CTL"}},
        {"the smallest sentence", "$*00\r\n", {"$*00\r\n"}, {}},
    };
    for (const DecodeCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole, one byte at a time, and in random chunks: the port may cut anywhere.
        for (size_t maxChunk : {size_t{1000}, size_t{1}, size_t{7}}) {
            // A new decoder for each chunk size, so no bytes left from one run can influence the
            // next.
            DecoderC decoder;
            SentenceCollectorC collector;
            decoder.attach(&collector);
            CIO::TEST::feedInChunks(decoder, bytesOf(c.input), 3, maxChunk);
            EXPECT_EQ(collector.good, c.good) << "chunks up to " << maxChunk;
            EXPECT_EQ(collector.bad, c.bad) << "chunks up to " << maxChunk;
            decoder.detach(&collector);
        }
    }
}

TEST(NmeaDecoder, SplitSentenceIsDeliveredWhenItsLineFeedArrives)
{
    const std::string query = framed("PKVAQ,CTL");
    DecoderC decoder;
    SentenceCollectorC collector;
    decoder.attach(&collector);
    // Everything but the LF, so the checksum and the CR are already there. Nothing may be
    // delivered yet.
    CIO::TEST::feed(decoder, bytesOf(query.substr(0, query.size() - 1)));
    EXPECT_TRUE(collector.good.empty());
    CIO::TEST::feed(decoder, bytesOf("\n"));
    EXPECT_EQ(collector.good, std::vector<std::string>{query});
    decoder.detach(&collector);
}

TEST(NmeaDecoder, OverlongInputIsDroppedOnceTheBufferFillsAndReadingGoesOn)
{
    const std::string query = framed("PKVAQ,CTL");
    struct CaseT {
        const char* name;
        std::string garbage;
        bool discarded; // false: dropped as bytes outside a sentence instead
    };
    // The first case has no '$' and so never begins a frame, which is why it must not raise the
    // discard count. The last one carries more digits than the buffer has bytes, so it cannot fit
    // whatever BUFFER_SIZE is, and its correct checksum does not save it.
    const CaseT cases[] = {
        {"600 bytes without any frame or line feed", std::string(600, 'x'), false},
        {"a sentence start followed by 600 bytes without a trailer", "$" + std::string(600, 'y'), true},
        {"an overlong sentence with a valid trailer",
         framed("PKVAS,CTL," + std::string(DecoderC::BUFFER_SIZE, '1')), true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DecoderC decoder;
        SentenceCollectorC collector;
        decoder.attach(&collector);
        CIO::TEST::feedInChunks(decoder, bytesOf(c.garbage + query), 5, 64);
        // Only whether frames were discarded is checked, not how many.
        EXPECT_EQ(decoder.getDiscardedFrames() > 0, c.discarded);
        // The query follows the garbage directly, so the decoder has to recover without losing its
        // first bytes.
        EXPECT_EQ(collector.good, std::vector<std::string>{query});
        decoder.detach(&collector);
    }
}

TEST(NmeaDecoder, EveryAttachedConsumerGetsEverySentenceInAttachOrder)
{
    // Logs its id for a good sentence and the negative id for a bad one, which shows order and
    // kind in a single list.
    struct OrderedC : ConsumerC {
        OrderedC(std::vector<int>& log, int id) : log(log), id(id) {}
        void procSentence(const char*, unsigned short) override { log.push_back(id); }
        void procBadSentence(const char*) override { log.push_back(-id); }
        std::vector<int>& log;
        int id;
    };
    std::vector<int> log;
    OrderedC first(log, 1), second(log, 2);
    DecoderC decoder;
    decoder.attach(&first);
    decoder.attach(&second);
    // The checksum of "X" is 58, so "$X*00" is bad and must reach both consumers after the good
    // sentence.
    CIO::TEST::feed(decoder, bytesOf(framed("PKVAQ,CTL") + "$X*00\r\n"));
    EXPECT_EQ(log, (std::vector<int>{1, 2, -1, -2}));
    decoder.detach(&second);
    // Only the first consumer is left: the log grows from four entries to five and ends with 1.
    CIO::TEST::feed(decoder, bytesOf(framed("PKVAQ,CTL")));
    EXPECT_EQ(log.back(), 1);
    EXPECT_EQ(log.size(), 5u);
    decoder.detach(&first);
}

TEST(NmeaEncoder, SentencesAreFramedWithHeaderChecksumAndLineEnd)
{
    struct CaseT {
        const char* name;
        const char* code;
        const char* talker; // null: the maker or the $GP header
        bool maker;
        std::string body;
        std::string expected;
    };
    // The two GGA cases share one body. Changing the talker from GP to GN changes the checksum by
    // P xor N = 1E, from 47 to 59.
    const CaseT cases[] = {
        {"maker sentence", "AHT", nullptr, true, "1,1.500,0", "$PKVAR,AHT,1,1.500,0*28\r\n"},
        {"standard sentence", "GGA", nullptr, false, "123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        {"talker sentence", "GGA", "GN", false, "123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
         "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59\r\n"},
        {"an overlong code keeps the header's length", "AHTX", nullptr, true, "1,1.500,0",
         "$PKVAR,AHT,1,1.500,0*28\r\n"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[EncoderC::BUFFER_SIZE];
        const unsigned short offset = c.maker ? EncoderC::MAKER_BODY_OFFSET : EncoderC::TALKER_BODY_OFFSET;
        // The body is placed first, behind the room left for the header; framing then adds the
        // header in front and the trailer behind. For the maker sentence "$PKVAR,AHT," takes 11
        // bytes, the 9-byte body ends at 20 and the whole sentence has 25.
        std::memcpy(buffer + offset, c.body.data(), c.body.size());
        const auto bodyEnd = static_cast<unsigned short>(offset + c.body.size());
        const unsigned short length =
            c.talker ? EncoderC::frameTalkerSentence(c.code, c.talker, bodyEnd, buffer, sizeof buffer)
                     : EncoderC::frameSentence(c.code, c.maker, bodyEnd, buffer, sizeof buffer);
        // Built from the returned length, because the framed text is not assumed to end with a
        // NUL.
        EXPECT_EQ(std::string(buffer, length), c.expected);
    }
}

TEST(NmeaEncoder, ASentenceThatDoesNotFitItsBufferIsNotFramed)
{
    char buffer[20] = "untouched";
    // The trailer "*hh" with CR LF takes 5 bytes: a body ending at 16 would need 21 of the 20
    // available.
    EXPECT_EQ(EncoderC::frameSentence("AHT", true, 16, buffer, sizeof buffer), 0);
    EXPECT_EQ(EncoderC::frameSentence("AHT", true, 5, buffer, sizeof buffer), 0); // ends inside the header
    // Both refusals must leave the buffer as it was, not only return 0.
    EXPECT_STREQ(buffer, "untouched");
    // 15 + 5 fills the buffer exactly, so no extra byte for a NUL is demanded.
    EXPECT_EQ(EncoderC::frameSentence("AHT", true, 15, buffer, sizeof buffer), 20);
}

TEST(NmeaEncoder, AcknowledgementGoesWholeToBothWritersInOrder)
{
    CollectingWriterC first, second;
    EncoderC encoder;
    encoder.init(&first);
    // 21 is the length of the complete sentence, including CR LF.
    EXPECT_EQ(encoder.sendAck("CTL", 0), 21);
    EXPECT_EQ(first.writes, std::vector<std::string>{"$PKVAR,ACK,CTL,0*50\r\n"});

    encoder.setSecondWriter(&second);
    // 200 does not fit a signed byte and appears as 200 - 256 = -56.
    encoder.sendAck("CFG", 200); // printed as the signed low byte
    EXPECT_EQ(first.writes.back(), "$PKVAR,ACK,CFG,-56*57\r\n");
    EXPECT_EQ(second.writes, std::vector<std::string>{"$PKVAR,ACK,CFG,-56*57\r\n"});

    encoder.init(&first); // a new first writer drops the second
    encoder.sendAck("CTL", 0);
    // Still the single CFG sentence from before the new init.
    EXPECT_EQ(second.writes.size(), 1u);
    encoder.clear();
    EXPECT_EQ(encoder.sendAck("CTL", 0), 21); // nobody to write to: the length all the same
    // Three writes from the calls before clear(); the last acknowledgement added none.
    EXPECT_EQ(first.writes.size(), 3u);
}

TEST(NmeaEncoder, WhatTheEncoderFramesTheDecoderAccepts)
{
    CollectingWriterC port;
    EncoderC encoder;
    encoder.init(&port);
    for (const char* code : {"CTL", "CFG", "AHT"}) {
        // Covers one and two digits as well as a negative number, since 255 is printed as -1.
        for (unsigned char result : {0, 1, 9, 10, 255}) {
            encoder.sendAck(code, result);
        }
    }
    DecoderC decoder;
    SentenceCollectorC collector;
    decoder.attach(&collector);
    std::string all;
    for (const std::string& w : port.writes) {
        all += w;
    }
    CIO::TEST::feedInChunks(decoder, bytesOf(all), 11, 13);
    // Each write holds one sentence, so the fifteen writes must come back unchanged and in the
    // same order, although the joined text is cut at other places.
    EXPECT_EQ(collector.good, port.writes);
    EXPECT_TRUE(collector.bad.empty());
    decoder.detach(&collector);
}
