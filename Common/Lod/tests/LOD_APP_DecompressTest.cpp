#include "LOD_TestLoadFile.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Lod/Lod_App/LOD_APP_Application.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <random>
#include <string>

#ifdef LOD_HAVE_LIBLZF
#include <lzf.h>
#endif

using LOD::APP::ApplicationC;
using namespace LOD::TEST;
using namespace CPI;
namespace fs = std::filesystem;

namespace {

class DecompressTest : public ::testing::Test {
protected:
    // Unpacks `stream` behind a 4-byte prefix; the result code and bytes.
    long unpack(const Bytes& stream, Bytes& out)
    {
        Bytes packed = {0xDE, 0xAD, 0xBE, 0xEF};
        packed.insert(packed.end(), stream.begin(), stream.end());
        writeFile((m_dir / "packed").string(), packed);
        const long rc = ApplicationC::decompress((m_dir / "packed").string().c_str(),
                                                 (m_dir / "unpacked").string().c_str());
        out = readFile((m_dir / "unpacked").string());
        return rc;
    }

    TestSupport::TempDir m_dir{"lodlzf"};
};

#ifdef LOD_HAVE_LIBLZF
// liblzf's compressor is the oracle: what it packs must come back whole,
// across several 8192-byte windows and with references reaching back a
// full window.
TEST_F(DecompressTest, RoundTripsOfAnIndependentCompressor)
{
    std::mt19937 random(12345);
    Bytes noise(20000);
    for (auto& b : noise) {
        b = static_cast<unsigned char>(random());
    }
    Bytes repetitive(50000);
    for (std::size_t i = 0; i < repetitive.size(); ++i) {
        repetitive[i] = static_cast<unsigned char>("surveying field controller "[i % 27]);
    }
    // A block repeated exactly one window later.
    Bytes farBack(3 * 8192);
    for (std::size_t i = 0; i < farBack.size(); ++i) {
        farBack[i] = i < 8192 ? static_cast<unsigned char>(random()) : farBack[i - 8192];
    }
    for (const Bytes* plain : {&noise, &repetitive, &farBack}) {
        Bytes packed(plain->size() * 2 + 64);
        const unsigned n = lzf_compress(plain->data(), static_cast<unsigned>(plain->size()), packed.data(),
                                        static_cast<unsigned>(packed.size()));
        ASSERT_GT(n, 0u);
        packed.resize(n);
        Bytes out;
        ASSERT_EQ(unpack(packed, out), RC_OK);
        EXPECT_EQ(out, *plain);
    }
}
#endif

TEST_F(DecompressTest, LiteralRunsAndOverlappingCopies)
{
    Bytes out;
    // "abc", then a copy of 9 bytes from 3 back (overlapping), then "Z".
    ASSERT_EQ(unpack({0x02, 'a', 'b', 'c', (7 << 5), 9 - 7 - 2, 0x02, 0x00, 'Z'}, out), RC_OK);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabcabcZ");
    ASSERT_EQ(unpack({}, out), RC_OK);
    EXPECT_TRUE(out.empty());
}

TEST_F(DecompressTest, CorruptStreamsAreRefused)
{
    const Bytes cases[] = {
        {0x02, 'a', 'b'},              // literal run cut short
        {0x00, 'a', (1 << 5), 0x01},   // reference 2 back after one byte
        {(1 << 5), 0x00},              // reference before any output
        {0x00, 'a', (7 << 5)},         // length byte missing
    };
    for (const Bytes& stream : cases) {
        Bytes out;
        EXPECT_EQ(unpack(stream, out), RC_NOTOK) << "stream of " << stream.size() << " bytes";
    }
    EXPECT_EQ(ApplicationC::decompress((m_dir / "none").string().c_str(), (m_dir / "out").string().c_str()),
              RC_NOTOK);
}

} // namespace
