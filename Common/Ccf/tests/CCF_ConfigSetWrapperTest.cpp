// Exportable set files between real drive directories: packing on the RAM
// disk into the CF card's Config directory, unpacking back, loading.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace CCF;
using Bytes = std::vector<unsigned char>;

// A file that cannot be opened leaves the stream failed and gives an empty vector, the same result
// as an empty file, so tests assert that packing succeeded before they index into the bytes.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters because tests rewrite the same path: no tail of a longer earlier file may
// remain. The stream is flushed and closed on return, so the wrapper sees the whole content.
void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class WrapperTest : public ::testing::Test {
protected:
    // The result ends in a slash, so callers append a file name directly.
    std::string cfConfig() const { return std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Config/"; }

    // A saved user set "Quarry" in file "quarry" with an archive beside it.
    InfoConfigC saveSet(unsigned char creator)
    {
        ConfigSetProxyPtrT proxy;
        configurator.createConfigSetProxy(proxy);
        InfoConfigC info;
        info.setName(u"Quarry");
        info.setDescription(u"Level 3");
        info.setFileName("quarry");
        info.setConfigCreator(creator);
        // Activation puts the name, description and creator into the proxy, so it has to come
        // before the save. EXPECT is used because gtest's ASSERT macros need a function returning
        // void.
        EXPECT_EQ(info.activate(proxy, false), CPI::RC_OK);
        EXPECT_EQ(proxy->save(CommonConfigSetProxyC::CCF_CONFIG_SET_USER), CPI::RC_OK);
        return info;
    }

    // Declared first, so it is constructed before the configurator and wrapper and destroyed after
    // them.
    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;
    ConfigSetWrapperC wrapper;
};

TEST_F(WrapperTest, PackedOnOneDriveUnpackedOnAnotherLoadsEqualItems)
{
    InfoConfigC info = saveSet(0);
    const Bytes archive{1, 2, 3, 4, 5};
    // The archive is paired with the set by its base name, so it must be in place before packing.
    writeFile(root.ramDisk("Config/quarry.afg"), archive);

    ASSERT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), CPI::RC_OK);
    // Packing writes the number of the exported file back into info, which therefore no longer
    // names "quarry".
    EXPECT_STREQ(info.getFileName(), "00000000");
    const Bytes packed = readFile(cfConfig() + "00000000.xfg");
    const Bytes set = readFile(root.ramDisk("Config/quarry.ffg"));
    // Header of 40 + 6 + 2 * 6 bytes, then 253 with the set file, 254 with the archive.
    const unsigned h = packed[0] | packed[1] << 8;
    ASSERT_EQ(h, 58u);
    // Version fields are little-endian: 520 is stored as 0x08, 0x02. The same set packed without
    // an archive carries 510.
    EXPECT_EQ(packed[2] | packed[3] << 8, 520);
    // The 7 extra bytes per message are 5 in front of the data and 2 behind it, so the 5-byte
    // archive takes 12 bytes.
    ASSERT_EQ(packed.size(), h + set.size() + 7 + archive.size() + 7);
    EXPECT_EQ(packed[h], 0x9C);
    EXPECT_EQ(packed[h + 4], 253);
    EXPECT_TRUE(std::equal(set.begin(), set.end(), packed.begin() + h + 5));
    // The second message starts at h + 7 + set.size(), and its identifier is again the fifth byte.
    EXPECT_EQ(packed[h + 7 + set.size() + 4], 254);

    InfoConfigC unpacked;
    ASSERT_EQ(wrapper.unpackConfigSet((cfConfig() + "00000000.xfg").c_str(), unpacked), CPI::RC_OK);
    EXPECT_STREQ(unpacked.getFileName(), "00000000");
    // Both files are unpacked under the number of the package, so the original quarry files are
    // not what is compared here.
    EXPECT_EQ(readFile(root.ramDisk("Config/00000000.ffg")), set);
    EXPECT_EQ(readFile(root.ramDisk("Config/00000000.afg")), archive);

    // A fresh proxy makes sure the values checked below come from the unpacked file and not from
    // the proxy that saved the set.
    ConfigSetProxyPtrT proxy;
    configurator.createConfigSetProxy(proxy);
    ASSERT_EQ(proxy->load(CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &unpacked), CPI::RC_OK);
    InfoConfigC loaded;
    ASSERT_EQ(loaded.get(proxy), CPI::RC_OK);
    EXPECT_EQ(std::u16string(loaded.getName()), u"Quarry");
    EXPECT_EQ(std::u16string(loaded.getDescription()), u"Level 3");

    // The next packing takes the next free number.
    InfoConfigC again = saveSet(0);
    ASSERT_EQ(wrapper.packConfigSet(again, 1, cfConfig().c_str()), CPI::RC_OK);
    EXPECT_STREQ(again.getFileName(), "00000001");

    InfoConfigC header;
    ASSERT_EQ(wrapper.readExportableHeader((cfConfig() + "00000001.xfg").c_str(), header), CPI::RC_OK);
    EXPECT_EQ(std::u16string(header.getName()), u"Quarry");
    // The set was saved with creator 0 but its header says 2, whereas creator 1 is kept as 1 in
    // the next test.
    EXPECT_EQ(header.getConfigCreator(), 2);
    EXPECT_STREQ(header.getFileName(), "00000001");
}

TEST_F(WrapperTest, WithoutArchiveTheBodyIsTheSetMessage)
{
    InfoConfigC info = saveSet(1);
    ASSERT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), CPI::RC_OK);
    const Bytes packed = readFile(cfConfig() + "00000000.xfg");
    const unsigned h = packed[0] | packed[1] << 8;
    // Byte 8 counts the bytes to skip before the body length. With n = 6, the four length bytes,
    // lowest first, are at 15 to 18.
    const unsigned n = packed[8];
    const unsigned long body = packed[9 + n] | packed[10 + n] << 8 | packed[11 + n] << 16 | packed[12 + n] << 24;
    // The body length covers everything after the header, message framing included.
    EXPECT_EQ(body, packed.size() - h);
    EXPECT_EQ(packed[2] | packed[3] << 8, 510);
    InfoConfigC header;
    ASSERT_EQ(wrapper.readExportableHeader((cfConfig() + "00000000.xfg").c_str(), header), CPI::RC_OK);
    EXPECT_EQ(header.getConfigCreator(), 1);
}

TEST_F(WrapperTest, SetFilesUpTo9993BytesPack)
{
    InfoConfigC info;
    info.setName(u"Big");
    // With the 7 framing bytes, 9993 bytes of data make a message of exactly 10000; one byte more
    // is refused.
    for (const auto& [size, rc] : {std::pair<size_t, long>{9993, CPI::RC_OK}, {9994, CPI::RC_FATAL}}) {
        writeFile(root.ramDisk("Config/big.ffg"), Bytes(size, 0x5A));
        // Set again on each pass, because the successful packing has replaced the name with a
        // number.
        info.setFileName("big");
        EXPECT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), rc) << size;
    }
    info.setFileName("missing");
    EXPECT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), CPI::RC_NA);
    // An existing but empty set file is told apart from a missing one by its result code.
    writeFile(root.ramDisk("Config/empty.ffg"), Bytes());
    info.setFileName("empty");
    EXPECT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), CPI::RC_NOTOK);
}

TEST_F(WrapperTest, UnpackingChecksVersionsAndMessages)
{
    InfoConfigC info = saveSet(0);
    ASSERT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), CPI::RC_OK);
    const std::string path = cfConfig() + "00000000.xfg";
    const Bytes packed = readFile(path);
    // Each call starts from the untouched package, so only the minor version at byte 4 differs
    // from a good file.
    const auto withMinor = [&](unsigned char minor) {
        Bytes bytes = packed;
        bytes[4] = minor;
        writeFile(path, bytes);
    };
    InfoConfigC out;
    withMinor(2);
    EXPECT_EQ(wrapper.unpackConfigSet(path.c_str(), out), CPI::RC_SET_INCOMPL);
    // An incomplete set is reported by the result code, yet the caller still receives the file
    // name.
    EXPECT_STREQ(out.getFileName(), "00000000");
    withMinor(4);
    EXPECT_EQ(wrapper.unpackConfigSet(path.c_str(), out), CPI::RC_IVVERSION);

    // A length field that reaches beyond the file is malformed, not read past.
    Bytes broken = packed;
    const unsigned h = packed[0] | packed[1] << 8;
    // These are the low and high bytes of the first message's length, giving 0x7FFF = 32767, more
    // than the file holds. The version bytes are intact, so the version check cannot hide the
    // length error.
    broken[h + 2] = 0xFF;
    broken[h + 3] = 0x7F;
    writeFile(path, broken);
    EXPECT_EQ(wrapper.unpackConfigSet(path.c_str(), out), CPI::RC_IVRESULT);
    EXPECT_EQ(wrapper.unpackConfigSet((cfConfig() + "none.xfg").c_str(), out), CPI::RC_NA);
}

TEST_F(WrapperTest, ExercisingRoutinesSaveTheirSetsAndListTheCard)
{
    ASSERT_EQ(configurator.m_system.save(), CPI::RC_OK);
    // The outcome is judged by the two set files the routine leaves on the RAM disk.
    testConfigMgmt();
    EXPECT_TRUE(std::filesystem::exists(root.ramDisk("Config/ActiveProxySave.ffg")));
    EXPECT_TRUE(std::filesystem::exists(root.ramDisk("Config/CreatedProxySave.ffg")));

    InfoConfigC info = saveSet(0);
    ASSERT_EQ(wrapper.packConfigSet(info, 1, cfConfig().c_str()), CPI::RC_OK);
    ConfigSetListC list;
    configurator.getConfigSetList(1, list);
    ASSERT_EQ(list.size(), 0u); // packed by a common set: creator 2 in the header
    testConfigList();
}

} // namespace
