// The hidden-point settings in real configuration sets on a RAM disk: the
// archive (0, 10061) against bytes written by hand, the receiver's
// hidden-point device item beside it, and the device kinds of the
// receiver's own hidden-point devices.
#include "GBL_HPntConfigModel.h"
#include "GblConfigSetFixture.h"
#include "GblDeviceList.h"
#include "Cpi/CPI_Archive.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using GBL::HiddenPtConfigModelC;

// Fixture for tests that work on a second configuration set, named "other". The helpers write and
// read that set's hidden-point device item directly, while the tests go through the model. A
// model's store can so be checked in the item, and a load can be fed from it.
class GblHPntConfigModelTest : public GBL::TEST::ConfigSetFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be up first, because the second set is created in the
        // environment it prepares.
        GBL::TEST::ConfigSetFixture::SetUp();
        m_other = OtherSet("other");
    }

    // A model of the other set, not loaded; released by the test.
    HiddenPtConfigModelC* NewModel()
    {
        // Reference counted: the AddRef here is matched by the Release at the end of the test, so
        // the model is not deleted directly.
        auto* model = new HiddenPtConfigModelC;
        model->AddRef();
        model->SetConfigSetProxy(m_other);
        return model;
    }
    // Puts one entry into the other set's hidden-point device item.
    void WriteDeviceItem(bool active, unsigned char portKind, unsigned char port)
    {
        QCF::HiddenPntConfigC item;
        QCF::HiddenPntConfigItemC entry;
        entry.setActive(active);
        entry.setPortKind(portKind);
        entry.setPort(port);
        // Replaces the whole list, so the item holds exactly one entry whatever was there before.
        item.m_vecItems.assign(1, entry);
        ASSERT_EQ(CPI::RC_OK, item.activate(m_other, false));
    }
    // Uses EXPECT rather than ASSERT, since a fatal googletest assertion cannot be used in a
    // function that returns a value. After a failed read the caller still gets the list as it then
    // stands.
    std::vector<QCF::HiddenPntConfigItemC> DeviceItem()
    {
        QCF::HiddenPntConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(m_other));
        return item.m_vecItems;
    }

    // Models and device items share this set, so what one stores the other reads back. Its
    // archives are in other.afg.
    CCF::ConfigSetProxyPtrT m_other;
};

TEST_F(GblHPntConfigModelTest, AnEmptySetGivesTheDefaults)
{
    HiddenPtConfigModelC* model = NewModel();
    // These values all differ from the defaults, so the checks below show that loading an empty
    // set resets the fields and does not just leave them alone. Port 7, for example, has to become
    // 1.
    model->SetPort(7);
    model->SetMethod(GBL::HPM_ChainageOffset);
    model->SetPosStdDeviation(2.0);
    model->SetComputeHeights(true);
    EXPECT_TRUE(model->LoadConfigData());
    EXPECT_FALSE(model->IsComputeHeights());
    EXPECT_FALSE(model->IsUseDevice());
    EXPECT_EQ(model->GetPort(), 1);
    EXPECT_EQ(model->GetPosStdDeviation(), 0.3);
    EXPECT_EQ(model->GetHgtStdDeviation(), 0.3);
    EXPECT_EQ(model->GetMethod(), GBL::HPM_BearingDistance);
    EXPECT_EQ(model->GetDeviceKind(), 0);
    EXPECT_FALSE(model->IsLoaded()) << "only a store marks the model loaded";
    model->Release();
}

TEST_F(GblHPntConfigModelTest, StoredArchiveEqualsTheHandWrittenBytesAndReadsBack)
{
    HiddenPtConfigModelC* model = NewModel();
    model->SetComputeHeights(true);
    // The doubles are exact binary fractions. Their byte patterns can be written by hand and they
    // compare equal after reading back, without a tolerance.
    model->SetPosStdDeviation(0.25);
    model->SetHgtStdDeviation(0.5);
    model->SetDistanceOffset(0.125);
    model->SetAngleOffset(-1.5);
    model->SetInstrumentHeight(1.5);
    model->SetTargetHeight(2.0);
    model->SetMethod(GBL::HPM_ChainageOffset);
    model->SetHeightOffsetKind(2);
    model->SetAngleOffsetKind(1);
    model->SetDeviceKind(5);
    model->SetLineSide(1);
    model->SetChainageOrigin(1);
    // Neither the use flag nor the port appears in the archive bytes below, whose one boolean is
    // the height setting and whose six integers run from method to chainage origin. Both travel
    // through the device item.
    model->SetUseDevice(true);
    model->SetPort(2);
    ASSERT_TRUE(model->StoreConfigData());
    EXPECT_TRUE(model->IsLoaded());

    // Header: sync, application 0, archive 10061 (0x274D), length 86 + 20,
    // version 1, checksum -(0x4D + 0x27 + 0x6A + 0x01) = 0xFF21. Data: tag 5
    // with true; tag 11 with 0.25, 0.5, 0.125, -1.5, 1.5, 2.0; tag 8 with 3,
    // 2, 1, 5, 1, 1; checksum -(6 + 66 + 1627 + 48 + 13) = 0xF920.
    const std::vector<unsigned char> golden{
        0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x4D, 0x27, 0x00, 0x00, 0x6A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x21, 0xFF,
        0x05, 0x01, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xE0, 0x3F, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xF8, 0xBF, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x40, 0x08, 0x03, 0x00, 0x00, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 0x08,
        0x05, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 0x20, 0xF9};
    // The record is searched for anywhere in the file, so the test does not depend on its position
    // or on other records beside it. The length 86 is 2 for the boolean, 6 times 9 for the doubles
    // and 6 times 5 for the integers; the further 20 are the 18 header bytes and the closing
    // checksum.
    const std::vector<unsigned char> file = ConfigFile("other.afg");
    EXPECT_NE(std::search(file.begin(), file.end(), golden.begin(), golden.end()), file.end())
        << "the set's archive file holds no such record";

    // A second model is needed here: the first still has the values in memory and would pass
    // without any reading.
    HiddenPtConfigModelC* fresh = NewModel();
    ASSERT_TRUE(fresh->LoadConfigData());
    EXPECT_TRUE(fresh->IsComputeHeights());
    EXPECT_EQ(fresh->GetPosStdDeviation(), 0.25);
    EXPECT_EQ(fresh->GetHgtStdDeviation(), 0.5);
    EXPECT_EQ(fresh->GetDistanceOffset(), 0.125);
    EXPECT_EQ(fresh->GetAngleOffset(), -1.5);
    EXPECT_EQ(fresh->GetInstrumentHeight(), 1.5);
    EXPECT_EQ(fresh->GetTargetHeight(), 2.0);
    EXPECT_EQ(fresh->GetMethod(), GBL::HPM_ChainageOffset);
    EXPECT_EQ(fresh->GetHeightOffsetKind(), 2);
    EXPECT_EQ(fresh->GetAngleOffsetKind(), 1);
    EXPECT_EQ(fresh->GetDeviceKind(), 5);
    EXPECT_EQ(fresh->GetLineSide(), 1);
    EXPECT_EQ(fresh->GetChainageOrigin(), 1);
    EXPECT_TRUE(fresh->IsUseDevice()) << "from the device item";
    EXPECT_EQ(fresh->GetPort(), 2) << "from the device item";
    fresh->Release();
    model->Release();
}

TEST_F(GblHPntConfigModelTest, StoreWritesUseAndPortIntoTheDeviceItem)
{
    // A row gives the item before the store, the model's two settings and the entry expected
    // afterwards. The rows run on the same set, so the loop first writes each row's starting
    // state.
    const struct {
        const char* what;
        bool itemBefore;
        unsigned char portKindBefore;
        bool useDevice;
        long port;
        unsigned char portKindAfter;
        unsigned char portAfter;
    } cases[] = {
        {"no entry yet, device off: a default entry", false, 0, false, 3, 1, 3},
        {"device off keeps the second flag", true, 0, false, 4, 0, 4},
        {"device on sets the second flag", true, 0, true, 5, 1, 5},
        {"a port above 255 goes in as its low byte", true, 1, true, 0x103, 1, 0x03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.itemBefore) {
            // The entry starts inactive on port 9, a port no row expects, so an entry the store
            // failed to update would show up.
            WriteDeviceItem(false, c.portKindBefore, 9);
        } else {
            QCF::HiddenPntConfigC empty;
            // Activating an item without entries makes the list empty, which is the starting point
            // for the row that expects a new entry.
            ASSERT_EQ(CPI::RC_OK, empty.activate(m_other, false));
        }
        HiddenPtConfigModelC* model = NewModel();
        model->SetUseDevice(c.useDevice);
        model->SetPort(c.port);
        ASSERT_TRUE(model->StoreConfigData());
        // Only the stored entry is narrowed to a byte: 0x103 is 259, the model still returns 259,
        // and the entry holds 3.
        EXPECT_EQ(model->GetPort(), c.port) << "the model keeps the full value";
        const std::vector<QCF::HiddenPntConfigItemC> entries = DeviceItem();
        // The store changes the existing entry or creates the missing one; it must not append a
        // second.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].isActive(), c.useDevice);
        EXPECT_EQ(entries[0].getPortKind(), c.portKindAfter);
        EXPECT_EQ(entries[0].getPort(), c.portAfter);
        model->Release();
    }
}

TEST_F(GblHPntConfigModelTest, WithoutTheArchiveTheDeviceItemStillNamesTheDevice)
{
    // No model has stored anything in this set, so the archive is missing and the load has the
    // device item alone to go by. Active and port 3 must come through, while the 4.0 set before
    // the load falls back to 0.3.
    WriteDeviceItem(true, 1, 3);
    HiddenPtConfigModelC* model = NewModel();
    model->SetHgtStdDeviation(4.0);
    ASSERT_TRUE(model->LoadConfigData());
    EXPECT_TRUE(model->IsUseDevice());
    EXPECT_EQ(model->GetPort(), 3);
    EXPECT_EQ(model->GetHgtStdDeviation(), 0.3) << "every other field has its default";
    model->Release();
}

TEST_F(GblHPntConfigModelTest, DeviceKindsOfTheReceiversHiddenPointDevices)
{
    // The devices come from a real device list built on the RAM disk, so the kinds are derived
    // from device proxies as the list delivers them.
    GBL::TEST::DeviceListT devices(m_configurator->getCorvoInterfController(), m_root.ramDisk("list.dev"));
    const struct {
        const char16_t* name;
        long kind;
    } cases[] = {
        {u"Lasko / Lasko4", 1},   {u"Lasko5", 2},        {u"Locator / Vector", 3},
        {u"Laser Ace 300", 4},    {u"Criterion 400", 5}, {u"Criterion compat", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ScreenTest::Utf8(c.name));
        CCF::ITF::DeviceProxyPtrT device = devices.Find(c.name);
        ASSERT_TRUE(device);
        EXPECT_EQ(HiddenPtConfigModelC::DeviceKindOf(device), c.kind);
    }
    // A null proxy is a permitted argument and gives kind 0, the same value an empty set loads as
    // its device kind.
    EXPECT_EQ(HiddenPtConfigModelC::DeviceKindOf(CCF::ITF::DeviceProxyPtrT()), 0);
}

} // namespace
