// The CQ settings in the application archive (0, 135) of real
// configuration sets on a RAM disk: the record against bytes written by
// hand, foreign and missing archives, the one instance and the active set's
// values for the measuring check.
#include "GBL_Config.h"
#include "GblConfigSetFixture.h"
#include "Cpi/CPI_Archive.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using GBL::ConfigC;

class GblConfigTest : public GBL::TEST::ConfigSetFixture {
protected:
    void TearDown() override { ConfigC::Cleanup(); }

    // Writes the archive (0, 135) of a set as a store of `version` does.
    static void WriteArchive(CCF::ConfigSetProxyPtrT proxy, unsigned long version, unsigned long control, double maximum)
    {
        CPI::ConfigSetArchiveC archive(0, 135, version);
        if (proxy) {
            archive.SetConfigSetProxy(proxy);
        }
        archive << control << maximum;
        ASSERT_TRUE(archive.Store());
    }
};

TEST_F(GblConfigTest, StoredRecordEqualsTheHandWrittenBytesAndReadsBack)
{
    CCF::ConfigSetProxyPtrT active;
    ConfigC* config = ConfigC::Instance();
    config->SetCQControl(ConfigC::CQ_PositionAndHeight);
    config->SetCQMaximum(0.25);
    ASSERT_TRUE(config->Store(active));

    // Header: sync, application 0, archive 135, length 14 + 20, version 1,
    // checksum -(0x87 + 0x22 + 0x01) = 0xFF56. Data: tag 9 with 3, tag 11
    // with 0.25 (0x3FD0000000000000), checksum -(9 + 3 + 11 + 0xD0 + 0x3F) = 0xFEDA.
    const std::vector<unsigned char> golden{0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x00, 0x22, 0x00,
                                            0x01, 0x00, 0x00, 0x00, 0x56, 0xFF, 0x09, 0x03, 0x00, 0x00, 0x00, 0x0B,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, 0xDA, 0xFE};
    const std::vector<unsigned char> file = ConfigFile(m_activeName + ".afg");
    EXPECT_NE(std::search(file.begin(), file.end(), golden.begin(), golden.end()), file.end())
        << "the set's archive file holds no such record";

    ConfigC::Cleanup();
    ConfigC* fresh = ConfigC::Instance(); // loads the active set
    EXPECT_EQ(fresh->GetCQControl(), ConfigC::CQ_PositionAndHeight);
    EXPECT_EQ(fresh->GetCQMaximum(), 0.25);
}

// Whatever the set holds, the check falls back to its defaults (off, 0.05
// m); only a set that keeps nothing yet loads without a failure, so that a
// record that is there and cannot be used is told of, not taken silently
// for a check switched off.
TEST_F(GblConfigTest, ARecordThatCannotBeUsedLoadsTheDefaultsAndFails)
{
    CCF::ConfigSetProxyPtrT active;
    ConfigC* config = ConfigC::Instance();
    const struct {
        const char* what;
        void (*write)();
        bool loaded;
    } cases[] = {
        {"no archive", nullptr, true},
        {"version 2", [] { WriteArchive(CCF::ConfigSetProxyPtrT(), 2, ConfigC::CQ_Height, 0.5); }, false},
        {"version 0", [] { WriteArchive(CCF::ConfigSetProxyPtrT(), 0, ConfigC::CQ_Height, 0.5); }, false},
        {"values of another type",
         [] {
             CPI::ConfigSetArchiveC archive(0, 135, 1);
             archive << 0.5 << 2ul;
             ASSERT_TRUE(archive.Store());
         },
         false},
        {"no such control", [] { WriteArchive(CCF::ConfigSetProxyPtrT(), 1, 7, 0.5); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write != nullptr) {
            c.write();
        }
        config->SetCQControl(ConfigC::CQ_Position);
        config->SetCQMaximum(9.0);
        EXPECT_EQ(config->Load(active), c.loaded);
        EXPECT_EQ(config->GetCQControl(), ConfigC::CQ_Off);
        EXPECT_EQ(config->GetCQMaximum(), 0.05);
    }
}

TEST_F(GblConfigTest, ADamagedRecordLoadsTheDefaultsAndFails)
{
    WriteArchive(CCF::ConfigSetProxyPtrT(), 1, ConfigC::CQ_Height, 0.5);
    // The record's header (sync, application 0, archive 135); its data
    // begins after the 18 bytes of the header and is cut off by a byte
    // changed in the value.
    const std::string name = m_activeName + ".afg";
    std::vector<unsigned char> file = ConfigFile(name);
    const std::vector<unsigned char> header{0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x00};
    const auto at = std::search(file.begin(), file.end(), header.begin(), header.end());
    ASSERT_NE(at, file.end());
    ASSERT_LT(static_cast<std::size_t>(at - file.begin()) + 20, file.size());
    at[19] ^= 0x01; // the control's lowest byte: the data checksum no longer holds
    TestSupport::writeBytes(m_root.ramDisk("Config/" + name), file);

    CCF::ConfigSetProxyPtrT active;
    ConfigC* config = ConfigC::Instance();
    config->SetCQControl(ConfigC::CQ_Position);
    EXPECT_FALSE(config->Load(active));
    EXPECT_EQ(config->GetCQControl(), ConfigC::CQ_Off);
    EXPECT_EQ(config->GetCQMaximum(), 0.05);
}

TEST_F(GblConfigTest, StoreAndLoadKeepEachSetsValues)
{
    CCF::ConfigSetProxyPtrT active;
    CCF::ConfigSetProxyPtrT other = OtherSet("other");
    ConfigC* config = ConfigC::Instance();
    config->SetCQControl(ConfigC::CQ_Height);
    config->SetCQMaximum(0.02);
    ASSERT_TRUE(config->Store(other));
    config->SetCQControl(ConfigC::CQ_Position);
    config->SetCQMaximum(0.1);
    ASSERT_TRUE(config->Store(active));

    EXPECT_TRUE(config->Load(other));
    EXPECT_EQ(config->GetCQControl(), ConfigC::CQ_Height);
    EXPECT_EQ(config->GetCQMaximum(), 0.02);
    EXPECT_TRUE(config->Load(active));
    EXPECT_EQ(config->GetCQControl(), ConfigC::CQ_Position);
    EXPECT_EQ(config->GetCQMaximum(), 0.1);
}

TEST_F(GblConfigTest, CleanupTwiceIsHarmlessAndTheNextInstanceReadsTheActiveSet)
{
    WriteArchive(CCF::ConfigSetProxyPtrT(), 1, ConfigC::CQ_Height, 0.03);
    ConfigC::Cleanup();
    ConfigC::Cleanup();
    ConfigC* config = ConfigC::Instance();
    EXPECT_EQ(ConfigC::Instance(), config);
    EXPECT_EQ(config->GetCQControl(), ConfigC::CQ_Height);
    EXPECT_EQ(config->GetCQMaximum(), 0.03);
}

TEST_F(GblConfigTest, MeasuringCheckReadsTheActiveSetWhicheverSetAPageLoadedLast)
{
    WriteArchive(CCF::ConfigSetProxyPtrT(), 1, ConfigC::CQ_Position, 0.03);
    CCF::ConfigSetProxyPtrT other = OtherSet("other");
    WriteArchive(other, 1, ConfigC::CQ_PositionAndHeight, 0.5);

    // The quality control page edits the other set through the instance.
    ConfigC* page = ConfigC::Instance();
    ASSERT_TRUE(page->Load(other));
    EXPECT_EQ(page->GetCQControl(), ConfigC::CQ_PositionAndHeight);

    ConfigC::CQControlT control = ConfigC::CQ_Off;
    double maximum = 0;
    ConfigC::GetActiveSetCQ(control, maximum);
    EXPECT_EQ(control, ConfigC::CQ_Position);
    EXPECT_EQ(maximum, 0.03);
    // The page's values stay as it loaded them.
    EXPECT_EQ(page->GetCQControl(), ConfigC::CQ_PositionAndHeight);
    EXPECT_EQ(page->GetCQMaximum(), 0.5);
}

} // namespace
