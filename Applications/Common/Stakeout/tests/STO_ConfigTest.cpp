// The stake-out's settings: defaults of a fresh set, their archive layout
// (bytes written by hand), the round trip through a real configuration set,
// the events of the setters, and the two job records.
#include "STO_ConfigController.h"
#include "STO_DbStakeOutApplSettingsAccessor.h"
#include "STO_DbStakeOutPointResultAccessor.h"
#include "STO_GPS_ConfigController.h"
#include "STO_GPS_ConfigModel.h"

#include "Api/ODM_DbGenericResult.h"
#include "Cpi/CPI_Archive.h"
#include "GblConfigSetFixture.h"
#include "StoArchiveBytes.h"
#include "obs/OBS_Observer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace SG = STO::GPS;
using namespace STO::TEST;

class StakeoutConfigTest : public GBL::TEST::ConfigSetFixture {};

// Events of a configuration model's change subject, in order.
struct StoEventLog : OBS::CommandC {
    std::vector<std::pair<unsigned short, unsigned long>> events;
    OBS::ObserverC observer{&StoEventLog::OnEvent, this};
    explicit StoEventLog(OBS::SubjectC* subject) { observer.Attach(subject); }
    void OnEvent(unsigned short e, unsigned long p) { events.emplace_back(e, p); }
};

// Settings that differ from every default (given after the controller
// read the set: a model not yet loaded takes the set's values).
void stoSampleSettings(SG::ConfigModelC* m)
{
    m->SetDisplayMask(StringC(u"M1"));
    m->SetClosestPt(STO::YES);
    m->SetPosCheck(STO::YES);
    m->SetPosLimit(0.5);
    m->SetHtCheck(STO::NO);
    m->SetHtLimit(0.25);
    m->SetBeepNearPt(STO::YES);
    m->SetBeepDist(2.0);
    m->SetEditHeight(STO::NO);
    m->SetDtmUse(STO::DTM_WITH_POINTS);
    m->SetStakeMode(SG::MODE_POLAR);
    m->SetOrientation(SG::ORI_KNOWN_POINT_STAKE);
    m->SetOrientPointStake(StringC(u"K"));
    m->SetOrientPointStore(StringC());
    m->SetOrientLineStake(StringC(u"L1"));
    m->SetOrientLineStore(StringC(u"L2"));
}

// A fresh configuration set: checks and beep off ("no" is 1) with their
// limits filled in, stake mode orthogonal, orientation north, the log and
// format file names.
TEST_F(StakeoutConfigTest, FreshSetGivesTheFixedDefaults)
{
    SG::ConfigControllerC controller(nullptr, true);
    const SG::ConfigModelC* m = controller.GetGpsConfigModel();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsConfigLoaded());
    EXPECT_EQ(m->GetApplicationNumber(), 10005u);
    EXPECT_EQ(m->GetConfigKey(), 1u);
    EXPECT_EQ(m->GetConfigVersionNumber(), 2u);
    EXPECT_EQ(m->GetAppName(), 74);
    EXPECT_EQ(m->GetDisplayMask(), StringC());
    EXPECT_EQ(m->GetClosestPt(), STO::NO);
    EXPECT_EQ(m->GetPosCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(m->GetPosLimit(), 0.02);
    EXPECT_EQ(m->GetHtCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(m->GetHtLimit(), 0.02);
    EXPECT_EQ(m->GetBeepNearPt(), STO::NO);
    EXPECT_DOUBLE_EQ(m->GetBeepDist(), 0.5);
    EXPECT_EQ(m->GetEditHeight(), STO::NO);
    EXPECT_EQ(m->GetDtmUse(), STO::DTM_NONE);
    EXPECT_EQ(m->GetStakeMode(), SG::MODE_ORTHOGONAL);
    EXPECT_EQ(m->GetOrientation(), SG::ORI_NORTH);
    EXPECT_FALSE(m->IsLogFileGeneration());
    EXPECT_EQ(m->GetLogFileName(), StringC(u"Stkout.txt"));
    EXPECT_EQ(m->GetFormatFileName(), StringC(u"COGO.frt"));
    EXPECT_FALSE(controller.IsDtmJobUsed());
}

// Part 1 writes the common values, then the GNSS ones; part 0 only the
// common ones. Bytes by hand: tag 2 wide string (byte length with the
// terminator), tag 7 unsigned 16-bit, tag 11 double.
TEST_F(StakeoutConfigTest, ArchiveLayoutOfBothParts)
{
    SG::ConfigControllerC controller(nullptr, true);
    stoSampleSettings(controller.GetGpsConfigModel());
    std::vector<unsigned char> common;
    stoPutWide(common, "M1");
    stoPutUShort(common, 0);                                               // closest point
    stoPutUShort(common, 0);                                               // position check
    stoPutDouble(common, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}); // 0.5
    stoPutUShort(common, 1);                                               // height check
    stoPutDouble(common, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F}); // 0.25
    stoPutUShort(common, 0);                                               // beep
    stoPutDouble(common, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}); // 2.0
    stoPutUShort(common, 1);                                               // edit height
    stoPutUShort(common, 2);                                               // DTM use
    std::vector<unsigned char> gnss = common;
    stoPutUShort(gnss, 0); // stake mode
    stoPutUShort(gnss, 3); // orientation
    stoPutWide(gnss, "K");
    stoPutWide(gnss, "");
    stoPutWide(gnss, "L1");
    stoPutWide(gnss, "L2");

    const std::pair<unsigned long, const std::vector<unsigned char>*> parts[] = {{0, &common}, {1, &gnss}};
    for (const auto& [part, expected] : parts) {
        SCOPED_TRACE(part);
        CPI::ArchiveC archive(10005, 1, 2);
        controller.ReadModel(part, &archive);
        EXPECT_EQ(stoArchiveData(archive), *expected);
    }
}

// Stored as the framework's F1 stores and read by a new controller from the
// configuration set's file; a part-0 read of the same record fills only the
// common values.
TEST_F(StakeoutConfigTest, SettingsSurviveTheConfigurationSet)
{
    {
        SG::ConfigControllerC writer(nullptr, true);
        stoSampleSettings(writer.GetGpsConfigModel());
        ASSERT_TRUE(writer.StoreConfigData());
    }
    SG::ConfigControllerC reader(nullptr, true);
    const SG::ConfigModelC* m = reader.GetGpsConfigModel();
    EXPECT_EQ(m->GetDisplayMask(), StringC(u"M1"));
    EXPECT_EQ(m->GetPosCheck(), STO::YES);
    EXPECT_DOUBLE_EQ(m->GetPosLimit(), 0.5);
    EXPECT_EQ(m->GetStakeMode(), SG::MODE_POLAR);
    EXPECT_EQ(m->GetOrientation(), SG::ORI_KNOWN_POINT_STAKE);
    EXPECT_EQ(m->GetOrientPointStake(), StringC(u"K"));
    EXPECT_EQ(m->GetOrientLineStake(), StringC(u"L1"));
    EXPECT_TRUE(reader.IsDtmJobUsed());

    SG::ConfigControllerC common(nullptr, true);
    SG::ConfigModelC* c = common.GetGpsConfigModel();
    c->SetOrientation(SG::ORI_TRAVEL);
    c->SetOrientLineStake(StringC(u"kept"));
    CPI::ConfigSetArchiveC archive(10005, 1);
    ASSERT_TRUE(archive.Load());
    common.UpdateModel(0, &archive);
    EXPECT_EQ(c->GetDisplayMask(), StringC(u"M1"));
    EXPECT_EQ(c->GetClosestPt(), STO::YES);
    EXPECT_DOUBLE_EQ(c->GetPosLimit(), 0.5);
    EXPECT_EQ(c->GetHtCheck(), STO::NO);
    EXPECT_DOUBLE_EQ(c->GetHtLimit(), 0.25);
    EXPECT_DOUBLE_EQ(c->GetBeepDist(), 2.0);
    EXPECT_EQ(c->GetDtmUse(), STO::DTM_WITH_POINTS);
    EXPECT_EQ(c->GetOrientation(), SG::ORI_TRAVEL);
    EXPECT_EQ(c->GetOrientLineStake(), StringC(u"kept"));
}

TEST_F(StakeoutConfigTest, SettersRaiseTheirEvents)
{
    SG::ConfigModelC* m = new SG::ConfigModelC;
    m->AddRef();
    StoEventLog log(m->GetSubject());
    m->SetClosestPt(STO::YES);   // silent
    m->SetPosLimit(0.3);         // silent
    m->SetBeepNearPt(STO::YES);
    m->SetBeepDist(1.0);
    m->SetEditHeight(STO::YES);
    m->SetDtmUse(STO::DTM_ONLY);
    m->SetDisplayMask(StringC(u"A"));
    m->SetDisplayMask(StringC(u"A")); // the same mask: no event
    m->SetStakeMode(SG::MODE_POLAR);
    m->SetOrientation(SG::ORI_SUN);
    m->SetOrientation(SG::ORI_SUN); // again, with the orientation
    m->SetOrientPointStore(StringC(u"P"));
    m->SetOrientLineStake(StringC(u"L"));
    const std::vector<std::pair<unsigned short, unsigned long>> expected = {
        {5007, 0}, {5008, 0}, {5010, 0}, {5004, 0}, {5000, 0}, {5001, 0}, {5005, 1}, {5005, 1}, {5002, 0}, {5003, 0}};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(m->GetDisplayMask(), StringC(u"A"));

    // The height offset is one for the process.
    SG::ConfigModelC other;
    other.SetHtOffset(0.125);
    EXPECT_DOUBLE_EQ(m->GetHtOffset(), 0.125);
    other.SetHtOffset(0.0);
    log.observer.Detach();
    (void)m->Release();
}

// The two job records: names, value types and quantity kinds as readers
// take them.
TEST(StakeoutRecordTest, RecordsWriteTheirKeysWithTheirTypes)
{
    using VT = ODM::VariantC;
    ODM::DbGenericResultC block("StakeOutPointResult");
    STO::DbStakeOutPointResultAccessorC result(&block);
    EXPECT_STREQ(result.GetAccessorName(), "StakeOutPointResult");
    result.InitDefaults();
    result.SetDesignPtId(u"D1");
    result.SetDesignPtNorth(2000.5);
    result.SetDiffAzimuth(1.25);
    result.SetCutFill("Cut");
    struct KeyT {
        const char* key;
        VT::ValueTypeT type;
        VT::PhysicalQuantityKindT quantity;
    };
    const KeyT keys[] = {
        {"_DTMHgt", VT::VT_Boolean, VT::PQ_None},         {"_DesignPtID", VT::VT_WString, VT::PQ_None},
        {"_DesignPtEast", VT::VT_Double, VT::PQ_None},    {"_DesignPtNorh", VT::VT_Double, VT::PQ_None},
        {"_DesignPtOrthoHt", VT::VT_Double, VT::PQ_None}, {"_DesignPtEllHt", VT::VT_Double, VT::PQ_None},
        {"_1dCoordDiff", VT::VT_Double, VT::PQ_Length},   {"_2dCoordDiff", VT::VT_Double, VT::PQ_Length},
        {"_3dCoordDiff", VT::VT_Double, VT::PQ_Length},   {"_StakeDiffEast", VT::VT_Double, VT::PQ_Length},
        {"_StakeDiffNorth", VT::VT_Double, VT::PQ_Length}, {"_StakeDiffHeight", VT::VT_Double, VT::PQ_Length},
        {"_DiffAzimuth", VT::VT_Double, VT::PQ_Length},   {"_DiffInOut", VT::VT_Double, VT::PQ_Length},
        {"_DiffLeftRight", VT::VT_Double, VT::PQ_Length}, {"_CutFill", VT::VT_ASCIIString, VT::PQ_None},
        {"_HeightOffset", VT::VT_Double, VT::PQ_Length},
    };
    for (const KeyT& k : keys) {
        SCOPED_TRACE(k.key);
        ODM::DbVariantC value;
        ASSERT_TRUE(block.GetVariant(k.key, value));
        EXPECT_EQ(value.GetValueType(), k.type);
        EXPECT_EQ(value.GetPhysicalQuantity(), k.quantity);
    }
    ODM::DbVariantC value;
    ASSERT_TRUE(block.GetVariant("_DesignPtNorh", value));
    EXPECT_EQ(value.GetDoubleVal(), 2000.5);
    ASSERT_TRUE(block.GetVariant("_DesignPtID", value));
    EXPECT_EQ(std::u16string(value.GetWStringVal(nullptr)), u"D1");
    char cutFill[8] = {};
    unsigned count = sizeof cutFill;
    ASSERT_TRUE(block.GetVariant("_CutFill", value));
    value.CopyASCIIStringVal(cutFill, count);
    EXPECT_STREQ(cutFill, "Cut");

    ODM::DbGenericResultC settings("StakeOutApplSettings");
    STO::DbStakeOutApplSettingsAccessorC accessor(&settings);
    EXPECT_STREQ(accessor.GetAccessorName(), "StakeOutApplSettings");
    accessor.InitDefaults();
    accessor.SetDtmLayerName(u"Terrain");
    ASSERT_TRUE(settings.GetVariant("_DTM_JobName", value));
    EXPECT_EQ(value.GetValueType(), VT::VT_WString);
    EXPECT_EQ(std::u16string(value.GetWStringVal(nullptr)), u"");
    ASSERT_TRUE(settings.GetVariant("_DTM_LayerName", value));
    EXPECT_EQ(std::u16string(value.GetWStringVal(nullptr)), u"Terrain");
}

} // namespace
