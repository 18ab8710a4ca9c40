/*
 * Exercises reading, checking and writing of a physical header and the body it points to, starting
 * from one fixed byte image. Reading goes setSource, readHeader, then the two CRC checks; writing
 * goes setDest, takePhyHeader, writeHeader, after which a second object reads the result back. A
 * header that cannot be decoded already fails in readHeader, while a wrong checksum shows only
 * when the matching check is called.
 */
#include "Lod/LOD_BaseFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using LOD::BaseFileC;
using namespace CPI;
using Bytes = std::vector<unsigned char>;

namespace {

// A single-object file: header (name "APP", native name u"Ab", 15.06.2005),
// body "123456789" right behind it. The CRCs are CRC-16/ARC computed apart
// from this code base:
//   python3 -c "def arc(d):
//     c=0
//     for b in d:
//       c^=b
//       for _ in range(8): c=(c>>1)^0xA001 if c&1 else c>>1
//     return c"
// over b"123456789" (0xBB3D) and over the 47 header bytes with the CRC
// field at 24..25 zero (0x6592).
const Bytes HEADER = {0x2F, 0x00, 0x34, 0x12, 0x02, 0x00, 0x01, 0x00, 0x03, 0x41, 0x50, 0x50,
                      0x09, 0x00, 0x00, 0x00, 0x3D, 0xBB, 0x2F, 0x00, 0x00, 0x00, 0x01, 0x00,
                      0x92, 0x65, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x06, 0xD5, 0x07, 0x02, 0x41,
                      0x00, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// The header states these nine bytes as the length at offset 12 and their CRC at 16. Changing the
// text means updating both, and then the header CRC at 24 as well.
const std::string BODY = "123456789";

// Copies by iterator range, so the zero bytes inside a header do not end the string.
std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace

TEST(BaseFile, ReadsAndChecksAHeaderWithIndependentCRCs)
{
    std::istringstream in(text(HEADER) + BODY);
    BaseFileC file;
    ASSERT_EQ(file.setSource(in), RC_OK);
    ASSERT_EQ(file.readHeader(), RC_OK);
    EXPECT_EQ(file.getHeader().uiObjectType, 0x1234);
    EXPECT_STREQ(file.getHeader().szName, "APP");
    EXPECT_EQ(std::u16string(file.getHeader().wszNativeName), u"Ab");
    EXPECT_EQ(file.getHeader().uiHeaderCRC, 0x6592);
    EXPECT_EQ(file.checkHeaderCRC(), RC_OK);
    const auto position = in.tellg();
    // The check reads through the body but must put the stream back, so that a caller can go on
    // from where readHeader left it.
    EXPECT_EQ(file.checkBodyCRC(), RC_OK);
    EXPECT_EQ(in.tellg(), position);
    // 15 June 2005: MJD 53536.
    EXPECT_DOUBLE_EQ(file.getReleaseDate().getDate(), 53536.0);
}

TEST(BaseFile, EveryHeaderByteIsCoveredByTheCRC)
{
    for (size_t i = 0; i < HEADER.size(); ++i) {
        // Offsets 0 and 1 hold the header length, 8 and 34 the two name lengths, 23 the reserved
        // byte.
        if (i <= 1 || i == 8 || i == 23 || i == 34) {
            continue; // lengths and reserved byte change the decoding itself
        }
        Bytes changed = HEADER;
        // One flipped bit always changes a CRC-16. At offsets 24 and 25 it is the stored CRC that
        // changes instead of the computed one, which mismatches just the same.
        changed[i] ^= 0x01;
        std::istringstream in(text(changed) + BODY);
        BaseFileC file;
        ASSERT_EQ(file.setSource(in), RC_OK);
        ASSERT_EQ(file.readHeader(), RC_OK) << i;
        EXPECT_EQ(file.checkHeaderCRC(), RC_NOTOK) << "byte " << i;
    }
}

TEST(BaseFile, RefusesBadHeaders)
{
    Bytes reserved = HEADER;
    reserved[23] = 1;
    reserved[24] = 0; // refused before any CRC is looked at
    reserved[25] = 0;
    Bytes tooShort = HEADER;
    tooShort[0] = 30; // shorter than the fields
    Bytes nameRunsPast = HEADER;
    // A 20-character name would move the native name's length from offset 34 to 51, beyond the 47
    // bytes stated.
    nameRunsPast[8] = 20; // name past the stated length
    Bytes longName = HEADER;
    // One more than the longest name accepted, which is 99.
    longName[8] = 100;
    for (const Bytes& bad : {reserved, tooShort, nameRunsPast, longName}) {
        std::istringstream in(text(bad) + BODY);
        BaseFileC file;
        ASSERT_EQ(file.setSource(in), RC_OK);
        EXPECT_EQ(file.readHeader(), RC_NOTOK);
    }
    std::istringstream cut(text(HEADER).substr(0, 20));
    BaseFileC file;
    ASSERT_EQ(file.setSource(cut), RC_OK);
    EXPECT_EQ(file.readHeader(), RC_NOTOK);
    BaseFileC none;
    EXPECT_EQ(none.readHeader(), RC_NOTOK);
    // A source that cannot be opened gives RC_NA, unlike the RC_NOTOK for unusable contents or a
    // missing source.
    EXPECT_EQ(none.setSource(""), RC_NA);
    EXPECT_EQ(none.setSource("/nonexistent/dir/file"), RC_NA);
}

TEST(BaseFile, ShortBodyFailsAndKeepsThePosition)
{
    std::istringstream in(text(HEADER) + BODY.substr(0, 5));
    BaseFileC file;
    ASSERT_EQ(file.setSource(in), RC_OK);
    ASSERT_EQ(file.readHeader(), RC_OK);
    const auto position = in.tellg();
    EXPECT_EQ(file.checkBodyCRC(), RC_NOTOK);
    // tellg returns -1 on a failed stream, so after running into the end the check must clear the
    // stream's error state as well as seek back.
    EXPECT_EQ(in.tellg(), position);
}

TEST(BaseFile, LongestNamesAreAccepted)
{
    LOD::LGE::CommonPhyHdrT header;
    header.uiNameLength = 99;
    std::memset(header.szName, 'n', 99);
    header.uiNativeNameLength = 99;
    for (auto& c : header.wszNativeName) {
        c = u'\u00E9';
    }
    header.wszNativeName[99] = 0;
    // 40 bytes of fixed fields, 99 for the name and 2 * 99 for the native name make 337. The sum
    // comes from the name lengths, as uiHeaderLength is set only afterwards.
    ASSERT_EQ(LOD::LGE::encodedLength(header), 337u);
    header.uiHeaderLength = 337;
    Bytes raw(337);
    ASSERT_TRUE(LOD::LGE::encodeCommonPhyHdr(header, raw.data(), raw.size()));

    BaseFileC file;
    std::ostringstream out;
    ASSERT_EQ(file.setDest(out), RC_OK);
    ASSERT_EQ(file.takePhyHeader(raw.data()), RC_OK);
    // No CRC was put into the raw bytes, so the check on reading back passes only because
    // writeHeader computes one.
    ASSERT_EQ(file.writeHeader(), RC_OK);
    std::istringstream in(out.str());
    BaseFileC back;
    ASSERT_EQ(back.setSource(in), RC_OK);
    ASSERT_EQ(back.readHeader(), RC_OK);
    EXPECT_EQ(back.checkHeaderCRC(), RC_OK);
    EXPECT_EQ(std::string(back.getHeader().szName), std::string(99, 'n'));
    EXPECT_EQ(back.getHeader().wszNativeName[98], u'\u00E9');
}

TEST(BaseFile, HeaderTakenFromALoadFileIsRelocated)
{
    // A physical header inside a load file: 10 extra bytes beyond the fields,
    // body at offset 5000.
    Bytes inLoadFile = HEADER;
    // The stated length becomes 57, so the ten appended bytes count as part of the header.
    inLoadFile[0] = static_cast<unsigned char>(HEADER.size() + 10);
    inLoadFile.insert(inLoadFile.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The offset is stored low byte first: 5000 is 0x1388, giving 0x88 and then 0x13.
    inLoadFile[18] = 5000 & 0xFF;
    inLoadFile[19] = 5000 >> 8;

    const TestSupport::TempDir dir("lodhdr");
    const std::string path = (dir / "app.a01").string();
    uint16_t loadFileCRC = 0;
    {
        // The writer's scope ends before the body is appended, because the body has to land right
        // behind the complete header.
        BaseFileC file;
        ASSERT_EQ(file.setDest(path.c_str()), RC_OK);
        ASSERT_EQ(file.takePhyHeader(inLoadFile.data()), RC_OK);
        // Taking the header keeps the load file's offset; it is replaced only on writing.
        EXPECT_EQ(file.getHeader().ulBodyOffset, 5000u);
        loadFileCRC = LOD::LGE::calcHeaderCRC(inLoadFile.data(), inLoadFile.size(), 3);
        ASSERT_EQ(file.writeHeader(), RC_OK);
        // Writing moves the body offset from 5000 to 57, the header's own length, so the CRC has
        // to be computed anew.
        EXPECT_NE(file.getHeader().uiHeaderCRC, loadFileCRC);
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << BODY;

    BaseFileC copy;
    ASSERT_EQ(copy.setSource(path.c_str()), RC_OK);
    ASSERT_EQ(copy.readHeader(), RC_OK);
    EXPECT_EQ(copy.checkHeaderCRC(), RC_OK);
    EXPECT_EQ(copy.checkBodyCRC(), RC_OK);
    EXPECT_EQ(copy.getHeader().ulBodyOffset, copy.getHeader().uiHeaderLength);
    // Header bytes beyond the known fields, here offsets 47 to 56, must survive the copy
    // unchanged.
    EXPECT_EQ(0, std::memcmp(copy.getRawHeader() + HEADER.size(), inLoadFile.data() + HEADER.size(), 10));
}
