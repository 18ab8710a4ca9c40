/*
 * Runs the file loggers against real files in a temporary card folder and compares what lands on
 * disk with the expected bytes. The fixture points the global card path at that folder before each
 * test and restores it afterwards, as the path is static and would otherwise leak into later
 * tests. Most stream tests feed a logger, let it close, read the file through a separate stream
 * and split it into QX2 frames, with each checksum verified on the way.
 */
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cio/Cio_Log/CIO_LINE_LineFileLogger.h"
#include "Cio/Cio_Log/CIO_LOGGER_CIOFileLogger.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using BytesT = std::vector<unsigned char>;
namespace fs = std::filesystem;

namespace {

// A CF card in a fresh directory, with its "dbg/log/" folder.
class LoggerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept as a string copy before the path is replaced, because TearDown has to hand the old
        // value back.
        m_previous = BSS::HAL::PathMapC::szCFCardPath;
        // Some tests place a file or link here before a logger exists, so the folder has to be
        // there first.
        fs::create_directories(m_card / "dbg" / "log");
        BSS::HAL::PathMapC::setCFCardPath(m_card.slashed().c_str());
    }
    void TearDown() override { BSS::HAL::PathMapC::setCFCardPath(m_previous.c_str()); }
    fs::path logFile(const std::string& name) const { return m_card / "dbg" / "log" / name; }
    BytesT read(const std::string& name) const
    {
        // Binary mode keeps the bytes unchanged; a missing file reads as an empty vector, which
        // then fails the comparison in the test.
        std::ifstream in(logFile(name), std::ios::binary);
        return BytesT(std::istreambuf_iterator<char>(in), {});
    }
    // Splits a log into its QX2 frames.
    static std::vector<BytesT> frames(const BytesT& log)
    {
        std::vector<BytesT> out;
        for (size_t at = 0; at + 4 <= log.size();) {
            // L is the offset of the checksum, so its two bytes are added: 05 00 gives 5 + 2 = 7
            // bytes.
            const size_t n = (log[at + 2] | (log[at + 3] << 8)) + 2u;
            out.emplace_back(log.begin() + static_cast<long>(at), log.begin() + static_cast<long>(at + n));
            // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(CIO::QX2::isCorrectQX2(out.back().data()));
            at += n;
        }
        return out;
    }

    std::string m_previous;
    TestSupport::TempDir m_card{"cio_log"};
};

} // namespace

TEST_F(LoggerTest, NamesStayInsideTheLogFolder)
{
    // Absolute paths, parent steps (also behind a subfolder), an empty name and a bare folder must
    // all be refused by both logger types.
    for (const char* name : {"/tmp/escape.log", "../escape.log", "sub/../../escape.log", "..", "", "dir/"}) {
        SCOPED_TRACE(name);
        CIO::QX2::QX2FileLoggerC logger(name, true, true);
        EXPECT_FALSE(logger.isOpen());
        CIO::LINE::LineFileLoggerC lines(name, true);
        EXPECT_FALSE(lines.start());
    }
    EXPECT_FALSE(fs::exists(m_card / "dbg" / "escape.log"));
    CIO::QX2::QX2FileLoggerC logger("stream.qx2", true, true);
    EXPECT_TRUE(logger.isOpen());
    EXPECT_EQ(fs::path(logger.getPath()), logFile("stream.qx2"));
    // A refused rename must leave the log usable: the next rename, with a plain name, still
    // succeeds.
    EXPECT_FALSE(logger.renameToPersistant("../kept.qx2"));
    EXPECT_TRUE(logger.renameToPersistant("kept.qx2"));
    EXPECT_TRUE(fs::exists(logFile("kept.qx2")));
    EXPECT_FALSE(fs::exists(logFile("stream.qx2")));
}

TEST_F(LoggerTest, WrappedStreamsAndExistingLogsAppendedTo)
{
    {
        // The inner scopes close each stream before the next one opens the same file.
        std::ofstream old(logFile("append.qx2"), std::ios::binary);
        old << "OLD";
    }
    {
        CIO::QX2::QX2FileLoggerC logger("append.qx2", true, true);
        BytesT bytes(5000);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<unsigned char>(i);
        }
        BSS::BIO::WriterC* wrapper = logger.getQX2WriteWrapper();
        // 5000 bytes exceed one frame, yet write returns 0; the checks below expect a single frame
        // with the first 4088 bytes.
        EXPECT_EQ(wrapper->write(bytes.data(), 5000), 0);
        // An empty write is accepted too and must not add a frame.
        EXPECT_EQ(wrapper->write(bytes.data(), 0), 0);
    }
    const BytesT log = read("append.qx2");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::string(log.begin(), log.begin() + 3), "OLD");
    const auto logged = frames(BytesT(log.begin() + 3, log.end()));
    ASSERT_EQ(logged.size(), 1u);
    // MAX_FRAME_LENGTH: 7 bytes of framing, 1 byte after the id and 4088 data bytes make 4096.
    ASSERT_EQ(logged[0].size(), 4096u);
    EXPECT_EQ(logged[0][4], 0xB1);
    EXPECT_EQ(logged[0][5], 1);
    EXPECT_EQ(logged[0][6], 0);
    // The last data byte, at offset 4093 just before the checksum; 4087 modulo 256 is 0xF7.
    EXPECT_EQ(logged[0][6 + 4087], static_cast<unsigned char>(4087));

    // Wrapper disabled: written bytes are not logged, frames still are.
    CIO::QX2::QX2FileLoggerC quiet("quiet.qx2", false, true);
    const unsigned char bytes[3] = {1, 2, 3};
    EXPECT_EQ(quiet.getQX2WriteWrapper()->write(bytes, 3), 0);
    // A minimal frame with L = 5: 05 + 00 + 16 is 0x1B, whose two's complement 0xFFE5 is stored as
    // E5 FF.
    const BytesT frame = {0x9C, 0xAE, 0x05, 0x00, 0x16, 0xE5, 0xFF};
    quiet.procQX2(frame.data());
    quiet.close();
    EXPECT_EQ(read("quiet.qx2"), frame);
}

TEST_F(LoggerTest, CorrectionFramesWrappedInTheirOwnIds)
{
    CIO::LOGGER::CIOFileLoggerC logger("corrections.qx2", true, true);
    // 10 data bytes plus 6 of framing; the data is filled in first because the wrap call works in
    // place.
    BytesT cmr(10 + 6, 0x11);
    ASSERT_EQ(CIO::CMR::wrapCMRMsg(0x93, 10, static_cast<unsigned short>(cmr.size()), cmr.data()), cmr.size());
    logger.getCMRWriteWrapper()->procCMR(cmr.data());
    BytesT rtcm3(6 + 4, 0x22);
    ASSERT_EQ(CIO::RTCM3::wrapRTCM3Msg(0, 4, static_cast<unsigned short>(rtcm3.size()), rtcm3.data()), rtcm3.size());
    logger.getRTCM3WriteWrapper()->procRTCM3(rtcm3.data());
    const BytesT rtcm2 = {0x66, 0x04, 0x05, 0x12, 0x34, 0x08, 1, 2, 3};
    logger.getRTCM2WriteWrapper()->procRTCM2(rtcm2.data());
    // Raw bytes of a complete RTCM3 frame must end up as the same log entry as the procRTCM3 call
    // above.
    EXPECT_EQ(logger.getRTCM3WriteWrapper()->write(rtcm3.data(), static_cast<unsigned short>(rtcm3.size())), 0);
    logger.close();

    const auto logged = frames(read("corrections.qx2"));
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0][4], 0xC1);
    EXPECT_EQ(logged[0].size(), 13u + 7); // status, type, length and 10 data bytes
    EXPECT_EQ(BytesT(logged[0].begin() + 5, logged[0].end() - 2), BytesT(cmr.begin() + 1, cmr.end() - 2));
    EXPECT_EQ(logged[1][4], 0xC3);
    // The first byte and the last three are dropped, while the RTCM2 bytes below are logged whole.
    EXPECT_EQ(BytesT(logged[1].begin() + 5, logged[1].end() - 2), BytesT(rtcm3.begin() + 1, rtcm3.end() - 3));
    EXPECT_EQ(logged[2][4], 0x0F);
    EXPECT_EQ(BytesT(logged[2].begin() + 5, logged[2].end() - 2), rtcm2);
    EXPECT_EQ(logged[3], logged[1]);
}

TEST_F(LoggerTest, FailingWriteClosesTheLog)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to make writes fail";
    }
    // On Linux /dev/full opens normally but fails writes for lack of space, so the error appears
    // only once data is written.
    fs::create_symlink("/dev/full", logFile("full.qx2"));
    CIO::QX2::QX2FileLoggerC logger("full.qx2", true, true);
    ASSERT_TRUE(logger.isOpen());
    const BytesT frame = {0x9C, 0xAE, 0x05, 0x00, 0x16, 0xE5, 0xFF};
    logger.procQX2(frame.data());
    EXPECT_FALSE(logger.isOpen());
    EXPECT_TRUE(logger.isFull());
    logger.procQX2(frame.data()); // nothing more is tried
    // Reopening clears the full state.
    EXPECT_TRUE(logger.open());
    EXPECT_FALSE(logger.isFull());
}

TEST_F(LoggerTest, LineLogger)
{
    CIO::LINE::LineFileLoggerC logger("lines.txt", false);
    const unsigned char line[] = {'$', 'A', '\n'};
    logger.procLine(line, 3); // not started: nothing
    ASSERT_TRUE(logger.start());
    logger.procLine(line, 3);
    // Returns 0 although nothing is logged, so a caller sees no error.
    EXPECT_EQ(logger.write(line, 3), 0); // writing not enabled
    logger.procReadData(line, 2);
    logger.stop();
    // Three bytes from procLine and two from procReadData, with no line end added to the partial
    // data.
    EXPECT_EQ(read("lines.txt"), (BytesT{'$', 'A', '\n', '$', 'A'}));
}
