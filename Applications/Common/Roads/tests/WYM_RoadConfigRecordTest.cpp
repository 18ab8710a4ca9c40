// The road settings record (10040, 9) and the project settings record
// (10040, 8) against bytes written out by hand: the defaults without a
// record, the settings part at the defaults and all changed, a record of
// another version, texts and choices the lists do not hold, and the reload
// when another configuration set becomes active.
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"

#include "GblConfigSetFixture.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "obs/OBS_Subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WymRoadConfigRecordTests {

using namespace WYM;

using BytesT = std::vector<unsigned char>;

// Gives the bytes a model writes for its settings, without the 18 bytes in front of them and the 2
// behind them in the finished record. The tests compare this with tables written by hand, so a
// change in field order, type or count shows up as a difference. It works for both models because
// the record key is taken from Model::CONFIG_KEY.
template <class Model>
BytesT written(const Model& model)
{
    CPI::ConfigSetArchiveC archive(10040, Model::CONFIG_KEY, 2);
    model.WriteSettings(archive);
    BytesT image;
    archive.appendRecordTo(image);
    // The size check keeps the two iterators in order: with fewer than 20 bytes, begin + 18 would
    // lie past end - 2. Such an image yields an empty vector, which fails against either table
    // instead of reading outside the buffer. At exactly 20 bytes the range is empty as well.
    return image.size() < 20 ? BytesT{} : BytesT{image.begin() + 18, image.end() - 2};
}

// The settings in their stored order, as plain values.
struct StoredT {
    // The member order serves the brace lists such as CHANGED, which fill the fields by position;
    // moving a member here silently shifts the values in them. The first orientation is the one
    // GetOrientate(false) returns, the second belongs to GetOrientate(true).
    unsigned short orientate0, orientate1;
    std::u16string toPoint;
    unsigned short stakeMode, guidance, updateXSec, exaggeration, updateAngle, qualityCheck;
    double chain, offset, pos, height;
    unsigned short beep;
    double distToPt;
    unsigned short setoutType, logMeasData;
    double offsetRange;
    unsigned short slopeMethod, poleGraphic, plotType, slopeExpand;
};

// Stores the record as an older or the current build wrote it.
void store(const StoredT& s, unsigned long version = 2, bool logFile = false, const char16_t* logName = u"")
{
    // The record is written field by field and not through the model's own WriteSettings, so
    // reading is tested against an independent writer. The stream order must stay that of the
    // table of expected bytes. The log file flag and the two file names follow the settings.
    CPI::ConfigSetArchiveC archive(10040, 9, version);
    archive << s.orientate0 << s.orientate1 << s.toPoint.c_str() << s.stakeMode << s.guidance << s.updateXSec
            << s.exaggeration << s.updateAngle << s.qualityCheck << s.chain << s.offset << s.pos << s.height
            << s.beep << s.distToPt << s.setoutType << s.logMeasData << s.offsetRange << s.slopeMethod
            << s.poleGraphic << s.plotType << s.slopeExpand << logFile << logName << u"fmt";
    // ASSERT_TRUE needs a function returning void, which is why the helper returns nothing. A
    // failure here leaves the helper but not the test that called it.
    ASSERT_TRUE(archive.Store());
}

// Each value differs from the default that expectDefaults checks, so a field that was not read
// cannot pass for one that was. Examples are slope expand 0 against the default 2 and beep 1
// against 0. The fractions 0.25, 0.5 and 0.125 are exact in binary, which keeps their expected
// bytes simple.
const StoredT CHANGED = {7, 3, u"P1", 2, 3, 1, 4, 1, 5, 0.25, 0.5, 1.0, 2.0, 1, 0.125, 503, 1, 10000.0, 3, 1, 2, 0};

// Shared by the tests in which there is no record and those in which the record's version does not
// fit, so both cases are held to the same state.
void expectDefaults(const RoadConfigModelC& model)
{
    EXPECT_EQ(0, model.GetOrientate(false));
    EXPECT_EQ(0, model.GetOrientate(true));
    EXPECT_TRUE(model.GetToPoint().IsEmpty());
    EXPECT_EQ(0, model.GetStakeMode());
    EXPECT_EQ(0, model.GetGuidance());
    EXPECT_EQ(2, model.GetUpdateXSec());
    EXPECT_EQ(2, model.GetVerticalExaggeration());
    EXPECT_EQ(0, model.GetUpdateAngle());
    EXPECT_EQ(0, model.GetQualityCheck());
    EXPECT_DOUBLE_EQ(0.02, model.GetChainLimit());
    EXPECT_DOUBLE_EQ(0.02, model.GetOffsetLimit());
    EXPECT_DOUBLE_EQ(0.02, model.GetPosLimit());
    EXPECT_DOUBLE_EQ(0.02, model.GetHeightLimit());
    EXPECT_EQ(0, model.GetBeepNearPt());
    EXPECT_DOUBLE_EQ(0.5, model.GetDistToPt());
    EXPECT_EQ(3, model.GetLogMeasData());
    EXPECT_DOUBLE_EQ(200.0, model.GetOffsetRange());
    EXPECT_EQ(0, model.GetSetoutType());
    EXPECT_EQ(0, model.GetSlopeMethod());
    EXPECT_EQ(2, model.GetSlopeExpand());
    // This run-time switch is not part of the stored bytes, yet falling back to the defaults turns
    // it on again. Reading a valid record leaves it as it was.
    EXPECT_TRUE(model.GetSlopeMethodChangeAllowed());
    EXPECT_EQ(0, model.GetPoleGraphic());
    EXPECT_EQ(0, model.GetPlotType());
    // Loaded is reported even when no usable record was found: taking the defaults counts as a
    // completed load.
    EXPECT_TRUE(model.IsConfigLoaded());
}

// Used for both the road and the project record. The tests of the defaults store nothing
// beforehand, so they depend on a configuration set that starts without these records.
class RoadConfigRecordTest : public GBL::TEST::ConfigSetFixture {};

TEST_F(RoadConfigRecordTest, WithoutARecordTheDefaultsAreWrittenAsTheseBytes)
{
    RoadConfigModelC model;
    EXPECT_EQ(9u, model.GetConfigKey());
    EXPECT_EQ(10040u, model.GetApplicationNumber());
    EXPECT_EQ(2u, model.GetConfigVersionNumber());
    EXPECT_EQ(163, model.GetAppName());
    expectDefaults(model);
    // The rows stand in the order of StoredT. In the rows, a short is a 0x07 followed by two
    // bytes, low byte first; a double is a 0x0B followed by eight bytes, also lowest first; a text
    // is a 0x02, a two-byte length and its characters. The length counts bytes including the
    // terminating zero, so the empty text has length 2.
    const BytesT expected = {
        0x07, 0x00, 0x00,                                     // orientation, other platforms
        0x07, 0x00, 0x00,                                     // orientation, platform 1
        0x02, 0x02, 0x00, 0x00, 0x00,                         // to-point ""
        0x07, 0x00, 0x00,                                     // stake mode
        0x07, 0x00, 0x00,                                     // guidance
        0x07, 0x02, 0x00,                                     // cross-section update 2
        0x07, 0x02, 0x00,                                     // vertical exaggeration 2
        0x07, 0x00, 0x00,                                     // update angle
        0x07, 0x00, 0x00,                                     // quality check
        0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x94, 0x3F, // chainage limit 0.02
        0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x94, 0x3F, // offset limit
        0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x94, 0x3F, // position limit
        0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x94, 0x3F, // height limit
        0x07, 0x00, 0x00,                                     // beep on
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // near-point distance 0.5
        0x07, 0x00, 0x00,                                     // set-out type of the info page
        0x07, 0x03, 0x00,                                     // log measurement data 3
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x69, 0x40, // corridor 200
        0x07, 0x00, 0x00,                                     // slope method
        0x07, 0x00, 0x00,                                     // pole graphic
        0x07, 0x00, 0x00,                                     // plot type
        0x07, 0x02, 0x00,                                     // slope expand 2
    };
    EXPECT_EQ(expected, written(model));
}

// Checks both directions with one record: the getters show that each stored field arrived in its
// own member, and the written bytes show that it goes back to the same place.
TEST_F(RoadConfigRecordTest, AStoredRecordIsReadAndWrittenBackAsItsBytes)
{
    // The record has to be stored before the model is built, because the constructor does the
    // reading; no load call follows.
    store(CHANGED, 2, true, u"road.log");
    RoadConfigModelC model;
    EXPECT_TRUE(model.IsConfigLoaded());
    EXPECT_EQ(7, model.GetOrientate(false));
    EXPECT_EQ(3, model.GetOrientate(true));
    EXPECT_EQ(StringC(u"P1"), model.GetToPoint());
    EXPECT_EQ(2, model.GetStakeMode());
    EXPECT_EQ(3, model.GetGuidance());
    EXPECT_EQ(1, model.GetUpdateXSec());
    EXPECT_EQ(4, model.GetVerticalExaggeration());
    EXPECT_EQ(1, model.GetUpdateAngle());
    EXPECT_EQ(5, model.GetQualityCheck());
    EXPECT_DOUBLE_EQ(0.25, model.GetChainLimit());
    EXPECT_DOUBLE_EQ(0.5, model.GetOffsetLimit());
    EXPECT_DOUBLE_EQ(1.0, model.GetPosLimit());
    EXPECT_DOUBLE_EQ(2.0, model.GetHeightLimit());
    EXPECT_EQ(1, model.GetBeepNearPt());
    EXPECT_DOUBLE_EQ(0.125, model.GetDistToPt());
    EXPECT_EQ(503, model.GetSetoutType());
    EXPECT_EQ(1, model.GetLogMeasData());
    EXPECT_DOUBLE_EQ(10000.0, model.GetOffsetRange());
    EXPECT_EQ(3, model.GetSlopeMethod());
    EXPECT_EQ(1, model.GetPoleGraphic());
    EXPECT_EQ(2, model.GetPlotType());
    EXPECT_EQ(0, model.GetSlopeExpand());
    EXPECT_TRUE(model.IsLogFileGeneration());
    EXPECT_EQ(StringC(u"road.log"), model.GetLogFileName());
    EXPECT_EQ(StringC(u"fmt"), model.GetFormatFileName());
    // To-point "P1" has length 6: two characters and the terminating zero at two bytes each.
    // Set-out type 503 is 0x01F7 and so appears as F7 01. The log flag and file names read back
    // above do not appear, since WriteSettings ends with slope expand.
    const BytesT expected = {
        0x07, 0x07, 0x00,                                     // orientation 7
        0x07, 0x03, 0x00,                                     // orientation 3
        0x02, 0x06, 0x00, 0x50, 0x00, 0x31, 0x00, 0x00, 0x00, // to-point "P1"
        0x07, 0x02, 0x00,                                     // stake mode 2
        0x07, 0x03, 0x00,                                     // guidance 3
        0x07, 0x01, 0x00,                                     // cross-section update 1
        0x07, 0x04, 0x00,                                     // vertical exaggeration 4
        0x07, 0x01, 0x00,                                     // update angle 1
        0x07, 0x05, 0x00,                                     // quality check 5
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, // 0.25
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // 0.5
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, // 1
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // 2
        0x07, 0x01, 0x00,                                     // beep off
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, // 0.125
        0x07, 0xF7, 0x01,                                     // set-out type 503
        0x07, 0x01, 0x00,                                     // log measurement data 1
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0xC3, 0x40, // corridor 10000
        0x07, 0x03, 0x00,                                     // slope method 3
        0x07, 0x01, 0x00,                                     // pole graphic 1
        0x07, 0x02, 0x00,                                     // plot type 2
        0x07, 0x00, 0x00,                                     // slope expand 0
    };
    EXPECT_EQ(expected, written(model));
}

TEST_F(RoadConfigRecordTest, AnotherVersionGivesTheDefaults)
{
    // The values are the same ones that are accepted under version 2, so the version alone
    // decides. The record is dropped as a whole, with no field taken over from it.
    store(CHANGED, 1);
    RoadConfigModelC model;
    expectDefaults(model);
}

TEST_F(RoadConfigRecordTest, ALongPointIdIsCutAndChoicesOutsideTheirListsReadAsDefaults)
{
    // Starts from values known to be accepted and changes the point id and the choices. The
    // limits, the set-out type and the corridor stay as they were and show whether the rest of the
    // record is still read.
    StoredT odd = CHANGED;
    odd.toPoint = std::u16string(40, u'x');
    // Most of these lie just past a value the previous test accepts: stake mode 2 is read there, 3
    // is refused here, and quality check 5 is read while 6 is refused.
    odd.orientate0 = 9;
    odd.orientate1 = 8;
    odd.stakeMode = 3;
    odd.guidance = 4;
    odd.updateXSec = 4;
    odd.exaggeration = 5;
    odd.updateAngle = 2;
    odd.qualityCheck = 6;
    odd.beep = 2;
    odd.slopeMethod = 4;
    odd.poleGraphic = 2;
    odd.plotType = 5;
    odd.slopeExpand = 3;
    store(odd);
    RoadConfigModelC model;
    // Of the 40 stored characters the first 16 are kept; a text that is too long in this way is
    // shortened, not refused.
    EXPECT_EQ(StringC(std::u16string(16, u'x')), model.GetToPoint());
    EXPECT_EQ(0, model.GetOrientate(false));
    EXPECT_EQ(0, model.GetOrientate(true));
    EXPECT_EQ(0, model.GetStakeMode());
    EXPECT_EQ(0, model.GetGuidance());
    // The fallback is the field's own default and not zero: the cross-section update 4 becomes 2,
    // as do exaggeration 5 and slope expand 3. One bad choice does not affect its neighbours.
    EXPECT_EQ(2, model.GetUpdateXSec());
    EXPECT_EQ(2, model.GetVerticalExaggeration());
    EXPECT_EQ(0, model.GetUpdateAngle());
    EXPECT_EQ(0, model.GetQualityCheck());
    EXPECT_EQ(0, model.GetBeepNearPt());
    EXPECT_EQ(0, model.GetSlopeMethod());
    EXPECT_EQ(0, model.GetPoleGraphic());
    EXPECT_EQ(0, model.GetPlotType());
    EXPECT_EQ(2, model.GetSlopeExpand());
    EXPECT_DOUBLE_EQ(0.25, model.GetChainLimit()) << "the values after them are read in their places";
    EXPECT_EQ(503, model.GetSetoutType());

    // A point id longer than any text the archive reads is not read into
    // the buffer: no point.
    odd.toPoint = std::u16string(600, u'y');
    store(odd);
    // Puts a known text into the model first, so that the empty result below proves that loading
    // cleared the point and did not just leave the old one.
    model.SetToPoint(u"before");
    // The load succeeds although the point id could not be taken; an unreadable text does not make
    // the record invalid.
    ASSERT_TRUE(model.LoadConfigData());
    EXPECT_TRUE(model.GetToPoint().IsEmpty());
    // The set-out type lies behind the text in the record, so reading 503 shows that the archive
    // stepped over all 600 characters to the next field.
    EXPECT_EQ(503, model.GetSetoutType());
}

// Observes the model's subject: a reload tells nobody.
class EventsC : public OBS::CommandC {
public:
    // The vector is declared before the observer and is therefore constructed first and destroyed
    // last, so On has a valid place to write for as long as the observer exists.
    explicit EventsC(OBS::SubjectC* subject) : m_observer(&EventsC::On, this) { m_observer.Attach(subject); }
    void On(unsigned short event, unsigned long /*param*/) { events.push_back(event); }
    std::vector<unsigned short> events;

private:
    OBS::ObserverC m_observer;
};

TEST_F(RoadConfigRecordTest, ANewlyActivatedSetIsReadAgainAndNothingElseIs)
{
    // Built before anything is stored, so it holds the defaults, and a later change in its values
    // can come only from a reload. The observer is declared after the model and is gone before the
    // subject it watches.
    RoadConfigModelC model;
    EventsC events(model.GetSubject());
    store(CHANGED);
    ABL::GetConfigSubject()->Notify(CCF::TimeConfigC::ID, CCF::TimeConfigC::ID); // an item changed
    ABL::GetConfigSubject()->Notify(RoadConfigModelC::CONFIG_KEY, 0); // the record stored
    EXPECT_EQ(0, model.GetOrientate(false)) << "only a new set is read";
    // Set away from its default of true, so that the reload would be caught if it touched the
    // switch.
    model.SetSlopeMethodChangeAllowed(false);
    ABL::GetConfigSubject()->Notify(CCF::WHOLE_CONFIG_EVENT, CCF::WHOLE_CONFIG_EVENT);
    EXPECT_EQ(7, model.GetOrientate(false));
    EXPECT_EQ(3, model.GetSlopeMethod());
    EXPECT_FALSE(model.GetSlopeMethodChangeAllowed()) << "a record read leaves the run-time switch";
    EXPECT_TRUE(model.IsConfigLoaded());

    // Replaces the record with one of version 1. The model now holds the changed values, so this
    // shows that a reload also returns to the defaults, including the switch set to false above,
    // which expectDefaults wants true again.
    store(CHANGED, 1);
    ABL::GetConfigSubject()->Notify(CCF::WHOLE_CONFIG_EVENT, CCF::WHOLE_CONFIG_EVENT);
    expectDefaults(model);
    // Covers the whole test: neither the two reloads nor the change of the switch sent an event
    // through the model's subject.
    EXPECT_TRUE(events.events.empty());
}

// As with StoredT, the brace lists in the tests fill this by position, so the members must keep
// the order in which the record stores them.
struct ProjectStoredT {
    std::u16string mask;
    unsigned short chainFormat, slopeFormat, gradeFormat, signConvention, positMode;
    double limits[4];
    unsigned short choiceA, choiceB;
};

void storeProject(const ProjectStoredT& s, unsigned long version = 2)
{
    CPI::ConfigSetArchiveC archive(10040, 8, version);
    archive << s.mask.c_str() << s.chainFormat << s.slopeFormat << s.gradeFormat << s.signConvention << s.positMode;
    // The four limits go out as separate doubles in index order, with no count in front, matching
    // the rows limit A to D.
    for (double limit : s.limits) {
        archive << limit;
    }
    // The log flag and file names are fixed here because the tests vary only the settings before
    // them. The literals must stay of these types, as the archive stores each value by its type.
    archive << s.choiceA << s.choiceB << true << u"project.log" << u"";
    ASSERT_TRUE(archive.Store());
}

void expectProjectDefaults(const ProjectConfigModelC& model)
{
    EXPECT_TRUE(model.GetDisplayMask().IsEmpty());
    EXPECT_EQ(0, model.GetChainFormat());
    EXPECT_EQ(0, model.GetSlopeFormat());
    EXPECT_EQ(2, model.GetGradeFormat());
    EXPECT_EQ(1, model.GetGradeSignConvention());
    EXPECT_EQ(1, model.GetPositMode());
    // The limit at index 1 has a default of its own, 0.002 against 0.005 for the other three, so a
    // shift by one index would be noticed.
    EXPECT_DOUBLE_EQ(0.005, model.GetPositLimit(0));
    EXPECT_DOUBLE_EQ(0.002, model.GetPositLimit(1));
    EXPECT_DOUBLE_EQ(0.005, model.GetPositLimit(2));
    EXPECT_DOUBLE_EQ(0.005, model.GetPositLimit(3));
    EXPECT_EQ(1, model.GetPositChoiceA());
    EXPECT_EQ(4, model.GetPositChoiceB());
    EXPECT_TRUE(model.IsConfigLoaded());
}

// The inner block ends the first model before the record is stored, and lets the second half use
// the names model and expected again. The second model is then built from the stored record.
TEST_F(RoadConfigRecordTest, TheProjectRecordAtItsDefaultsAndAsStored)
{
    {
        ProjectConfigModelC model;
        EXPECT_EQ(8u, model.GetConfigKey());
        EXPECT_EQ(10040u, model.GetApplicationNumber());
        EXPECT_EQ(2u, model.GetConfigVersionNumber());
        EXPECT_EQ(1, model.GetAppName());
        expectProjectDefaults(model);
        const BytesT expected = {
            0x02, 0x02, 0x00, 0x00, 0x00,                         // display mask ""
            0x07, 0x00, 0x00,                                     // chain format 0
            0x07, 0x00, 0x00,                                     // slope format 0
            0x07, 0x02, 0x00,                                     // grade format 2
            0x07, 0x01, 0x00,                                     // sign convention 1
            0x07, 0x01, 0x00,                                     // positioning mode 1
            0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x74, 0x3F, // limit A 0.005
            0x0B, 0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x60, 0x3F, // limit B 0.002
            0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x74, 0x3F, // limit C 0.005
            0x0B, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x74, 0x3F, // limit D 0.005
            0x07, 0x01, 0x00,                                     // choice A 1
            0x07, 0x04, 0x00,                                     // choice B 4
        };
        EXPECT_EQ(expected, written(model));
    }
    // Again each value differs from its default, such as grade format 1 against 2 and choice B 8
    // against 4.
    storeProject({u"Mask", 4, 3, 1, 0, 3, {0.25, 0.25, 0.25, 0.25}, 2, 8});
    ProjectConfigModelC model;
    EXPECT_EQ(StringC(u"Mask"), model.GetDisplayMask());
    EXPECT_EQ(4, model.GetChainFormat());
    EXPECT_EQ(3, model.GetSlopeFormat());
    EXPECT_EQ(1, model.GetGradeFormat());
    EXPECT_EQ(0, model.GetGradeSignConvention());
    EXPECT_EQ(3, model.GetPositMode());
    EXPECT_EQ(2, model.GetPositChoiceA());
    EXPECT_EQ(8, model.GetPositChoiceB());
    EXPECT_TRUE(model.IsLogFileGeneration());
    EXPECT_EQ(StringC(u"project.log"), model.GetLogFileName());
    // "Mask" has length 0x0A: four characters and the terminating zero make five, at two bytes
    // each. The log values checked above are left out here too.
    const BytesT expected = {
        0x02, 0x0A, 0x00, 0x4D, 0x00, 0x61, 0x00, 0x73, 0x00, 0x6B, 0x00, 0x00, 0x00, // "Mask"
        0x07, 0x04, 0x00,                                                             // chain format 4
        0x07, 0x03, 0x00,                                                             // slope format 3
        0x07, 0x01, 0x00,                                                             // grade format 1
        0x07, 0x00, 0x00,                                                             // sign convention 0
        0x07, 0x03, 0x00,                                                             // positioning mode 3
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,                         // 0.25
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,
        0x07, 0x02, 0x00, // choice A 2
        0x07, 0x08, 0x00, // choice B 8
    };
    EXPECT_EQ(expected, written(model));
}

TEST_F(RoadConfigRecordTest, AProjectRecordOfAnotherVersionOrOddValuesGivesDefaults)
{
    storeProject({u"Mask", 4, 3, 1, 0, 3, {0.25, 0.25, 0.25, 0.25}, 2, 8}, 1);
    // The temporary is built after the record was stored, so its constructor meets the version 1
    // record and falls back; it lives until the check returns.
    expectProjectDefaults(ProjectConfigModelC());

    // A mask of 30 characters is cut to 13; the chain format 1 is not in
    // its list, nor a choice B of 9.
    storeProject({std::u16string(30, u'm'), 1, 4, 4, 3, 5, {0.25, 0.25, 0.25, 0.25}, 3, 9});
    ProjectConfigModelC model;
    EXPECT_EQ(StringC(std::u16string(13, u'm')), model.GetDisplayMask());
    // The choice is looked up in a list and not compared with a highest value: chain format 4 is
    // accepted in the previous test while the smaller 1 is refused here.
    EXPECT_EQ(0, model.GetChainFormat());
    EXPECT_EQ(0, model.GetSlopeFormat());
    EXPECT_EQ(2, model.GetGradeFormat());
    EXPECT_EQ(1, model.GetGradeSignConvention());
    EXPECT_EQ(1, model.GetPositMode());
    // The limit is kept although choices before and after it were replaced, which also shows that
    // this record was read and not dropped like the one of version 1.
    EXPECT_DOUBLE_EQ(0.25, model.GetPositLimit(2));
    EXPECT_EQ(1, model.GetPositChoiceA());
    EXPECT_EQ(4, model.GetPositChoiceB());
}

} // namespace WymRoadConfigRecordTests
