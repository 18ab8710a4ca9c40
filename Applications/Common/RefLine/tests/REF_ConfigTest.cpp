// The reference line part of the settings and the settings record of the
// application's records: the defaults, the events of each change, and every
// key of the record with its value type as written by hand.
#include "REF_ConfigModel.h"
#include "REF_DbApplSettingsAccessor.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbVariant.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records every notification of the subject as an (event, param) pair in order of arrival, so a
// test can compare the whole sequence at once and a missing, repeated or reordered event shows.
class RefConfigEvents : public OBS::CommandC {
public:
    explicit RefConfigEvents(OBS::SubjectC* subject) : m_observer(&RefConfigEvents::OnChange, this)
    {
        m_observer.Attach(subject);
    }
    // Detaches while the subject still exists. The test declares the recorder after the model, so
    // the recorder is destroyed first.
    ~RefConfigEvents() override { m_observer.Detach(); }
    void OnChange(unsigned short event, unsigned long param) { events.emplace_back(event, param); }

    // Declared before the observer, so the list is built before a callback can reach it and
    // destroyed after the observer.
    std::vector<std::pair<unsigned short, unsigned long>> events;

private:
    OBS::ObserverC m_observer;
};

TEST(RefConfigModel, DefaultsAndTheEventOfEachChange)
{
    REF::ConfigModelC model;
    EXPECT_TRUE(model.GetDisplayMaskName().IsEmpty());
    EXPECT_EQ(model.GetHeightSetting(), REF::ConfigModelC::HS_START_POINT);
    EXPECT_EQ(model.GetEditHeight(), STO::NO);

    // Attached only after the default checks, so the list starts empty and holds just what the
    // three setters below send.
    RefConfigEvents seen(model.GetSubject());
    model.SetDisplayMaskName(StringC(u"Mask 2"));
    model.SetHeightSetting(REF::ConfigModelC::HS_DTM);
    model.SetEditHeight(STO::YES);
    EXPECT_EQ(seen.events, (std::vector<std::pair<unsigned short, unsigned long>>{{5013, 0}, {5014, 0}, {5015, 0}}));
    EXPECT_EQ(model.GetDisplayMaskName(), StringC(u"Mask 2"));
    EXPECT_EQ(model.GetHeightSetting(), REF::ConfigModelC::HS_DTM);
    EXPECT_EQ(model.GetEditHeight(), STO::YES);
}

// Every key of "RefLineApplSettings" with its value type (10 ASCII text, 9
// wide text, 8 number), written out by hand.
TEST(RefApplSettingsRecord, TheDefaultsWriteEveryKeyWithItsType)
{
    // Plain ints, because the stored type is cast to int before it is compared with them.
    constexpr int ascii = 10, wide = 9, number = 8;
    std::set<std::pair<std::string, int>> expected = {
        {"_Method", ascii},         {"_RefLineID", wide},        {"_RefLineType", ascii},
        {"_RefOffset", number},     {"_RefShift", number},       {"_RefHtOffset", number},
        {"_RefRotate", number},     {"_LineStartPtID", wide},    {"_LineStartEast", number},
        {"_LineStartNorth", number}, {"_LineStartOrtHt", number}, {"_LineStartEllHt", number},
        {"_LineEndPtID", wide},     {"_LineEndEast", number},    {"_LineEndNorth", number},
        {"_LineEndOrtHt", number},  {"_LineEndEllHt", number},   {"_LineLength", number},
        {"_LineAzimuth", number},   {"_LineGrade", number},      {"_ArcRadius", number},
    };
    // Three arc points with one ID and four numbers each give 15 keys; with the 21 above, 36 pairs
    // are expected.
    for (const char* arcPoint : {"_ArcPt1", "_ArcPt2", "_ArcPt3"}) {
        expected.insert({std::string(arcPoint) + "ID", wide});
        for (const char* part : {"East", "North", "OrtHt", "EllHt"}) {
            expected.insert({std::string(arcPoint) + part, number});
        }
    }

    ODM::DbFeatureC holder;
    ODM::DbGenericResultC* block = holder.GetGenericResult("");
    REF::DbApplSettingsAccessorC record;
    record.Attach(block);
    EXPECT_EQ(std::string(record.GetAccessorName()), "RefLineApplSettings");
    // Read before InitDefaults: an absent key also gives 0.0, so the getter cannot tell absent
    // from default. That is why the keys are enumerated below.
    EXPECT_EQ(record.GetRefOffset(), 0.0) << "absent";
    record.InitDefaults();

    std::set<std::pair<std::string, int>> stored;
    // One char more than the longest key name, for the terminator. Each step of the loop
    // overwrites this buffer, and the set keeps its own std::string copy.
    char key[ODM::DbGenericResultC::MAX_KEY_NAME_SIZE + 1] = {};
    ODM::DbVariantC value;
    for (bool more = block->GetFirstVariant(key, value); more; more = block->GetNextVariant(key, value)) {
        stored.insert({key, int(value.GetValueType())});
        if (value.GetValueType() == number) {
            EXPECT_EQ(value.GetDoubleVal(), 0.0) << key;
        }
    }
    // Equality works both ways: a missing key, an extra key or a wrong type fails, the last as one
    // pair too few and one too many.
    EXPECT_EQ(stored, expected);

    record.SetRefOffset(-1.25);
    record.SetMethod("Grid Stakeout");
    record.SetRefLineType("Arc");
    record.SetArcPt2ID(u"M");
    EXPECT_EQ(record.GetRefOffset(), -1.25);
    // Fetched as a variant, since the type tag is visible only there: setting a text must leave
    // the key ASCII.
    ASSERT_TRUE(record.GetVariant("_Method", value));
    EXPECT_EQ(int(value.GetValueType()), ascii);
}

// The record's texts keep the database's limit of 255 characters: a longer
// one is refused with 20022 and the key keeps its value.
TEST(RefApplSettingsRecord, TextsBeyond255CharactersAreRefusedAndLeaveTheKey)
{
    ODM::DbFeatureC holder;
    REF::DbApplSettingsAccessorC record;
    record.Attach(holder.GetGenericResult(""));
    record.InitDefaults();

    // Exactly at the limit, so this call must pass; 256 below is the first refused length.
    const std::u16string wide255(255, u'w');
    record.SetRefLineID(wide255.c_str());
    EXPECT_EQ(OdmTest::dbErrorOf([&] { record.SetRefLineID(std::u16string(256, u'x').c_str()); }), 20022u);
    EXPECT_EQ(OdmTest::dbErrorOf([&] { record.SetMethod(std::string(256, 'x').c_str()); }), 20022u);

    ODM::DbVariantC value;
    ASSERT_TRUE(record.GetVariant("_RefLineID", value));
    unsigned length = 0;
    const char16_t* text = value.GetWStringVal(&length);
    // Built from the returned length, so the comparison covers all 255 characters without relying
    // on a terminator.
    EXPECT_EQ(std::u16string(text, length), wide255);
    ASSERT_TRUE(record.GetVariant("_Method", value));
    char method[8] = {'?'};
    // Goes in as the capacity, 8, and comes back as the number of characters copied; 0 means the
    // text is still empty.
    unsigned count = sizeof method;
    value.CopyASCIIStringVal(method, count);
    EXPECT_EQ(count, 0u) << "still the default";

    // Never attached to a block, so the setter has nowhere to write and must report 20003.
    REF::DbApplSettingsAccessorC detached;
    EXPECT_EQ(OdmTest::dbErrorOf([&] { detached.SetArcRadius(1.0); }), 20003u);
}

} // namespace
