/*
 * Tests that bytes received on a port's line reach the other target writers, with the top bit
 * flipped on request. One test writes to the pseudo-terminal and waits on the recording writers
 * for the bytes to arrive. The other calls pass directly and checks at once how a large chunk is
 * split.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cdv/CDV_PassThroughInterface.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"

#include <string>
#include <vector>

namespace CDV {
namespace {

// A target port's writer that keeps what it is given.
class RecordingWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_bytes.append(reinterpret_cast<const char*>(data), length);
        m_writes.push_back(length);
        m_changed.notify_all();
        return CPI::RC_OK;
    }
    void discardWr() override {}
    bool waitForSize(std::size_t size)
    {
        std::unique_lock lock(m_mutex);
        // The size is checked before any waiting, so bytes that came earlier count too; false
        // means the bound ran out first.
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_bytes.size() >= size; });
    }
    std::string bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    std::vector<unsigned short> writes()
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_bytes;
    std::vector<unsigned short> m_writes;
};

std::string inverted(std::string text)
{
    for (char& c : text) {
        // Flips bit 7 only: 'A' (0x41) becomes 0xC1 and 0x81 becomes 0x01.
        c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80);
    }
    return text;
}

using PassThroughTest = CDV::COM::TEST::SerialLineFixture;

TEST_F(PassThroughTest, WhatThePortReceivesReachesEachOtherTarget)
{
    PassThroughInterfaceC passThrough;
    RecordingWriterC own;
    RecordingWriterC first;
    RecordingWriterC third;
    passThrough.setWriter(&own);
    passThrough.setWriterN(0, &first);
    passThrough.setWriterN(1, &own); // the port's own writer is never a target
    passThrough.setWriterN(2, &third);
    passThrough.setWriterN(3, &own); // no such target
    passThrough.setReader(m_port.get());
    ASSERT_TRUE(lineOpen());

    m_pty.write("$GPGGA,1*00\r\n");
    ASSERT_TRUE(first.waitForSize(13));
    ASSERT_TRUE(third.waitForSize(13));
    EXPECT_EQ("$GPGGA,1*00\r\n", first.bytes());
    EXPECT_EQ("$GPGGA,1*00\r\n", third.bytes());
    EXPECT_TRUE(own.bytes().empty());

    passThrough.invertPassedMsb(true);
    m_pty.write("A\x81");
    // The 13 bytes from before stay recorded, so two more make 15 and the new ones start at offset
    // 13.
    ASSERT_TRUE(first.waitForSize(15));
    EXPECT_EQ(inverted("A\x81"), first.bytes().substr(13));
    // Ends the delivery while the writers still exist: they are declared after passThrough and so
    // are destroyed before it.
    passThrough.setReader(nullptr);
    EXPECT_FALSE(lineOpen());
}

TEST_F(PassThroughTest, AChunkLargerThanTheCopyBufferIsPassedWhole)
{
    PassThroughInterfaceC passThrough;
    RecordingWriterC target;
    passThrough.setWriterN(0, &target);
    passThrough.invertPassedMsb(true);
    std::string chunk;
    for (int i = 0; i < 1500; ++i) {
        // The period of 251 does not divide 1000: byte 1000 is 247 while byte 0 is 0, so a second
        // piece taken from the front again would show.
        chunk += static_cast<char>(i % 251);
    }
    passThrough.pass(reinterpret_cast<const unsigned char*>(chunk.data()), static_cast<unsigned short>(chunk.size()));
    EXPECT_EQ(inverted(chunk), target.bytes()) << "no byte after the first 1000 is lost";
    EXPECT_EQ((std::vector<unsigned short>{1000, 500}), target.writes());
}

} // namespace
} // namespace CDV
