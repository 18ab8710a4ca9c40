// The road settings record (10040, 9) against bytes written out by hand:
// the defaults without a record, the settings part at the defaults and all
// changed, a record of another version, texts and choices the lists do not
// hold, and the reload when another configuration set becomes active.
#include "WYM_RoadConfigModel.h"

#include "GblConfigSetFixture.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "obs/OBS_Subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WymRoadConfigRecordTests {

using namespace WYM;

using BytesT = std::vector<unsigned char>;

BytesT written(const RoadConfigModelC& model)
{
    CPI::ConfigSetArchiveC archive(10040, 9, 2);
    model.WriteSettings(archive);
    BytesT image;
    archive.appendRecordTo(image);
    return image.size() < 20 ? BytesT{} : BytesT{image.begin() + 18, image.end() - 2};
}

// The settings in their stored order, as plain values.
struct StoredT {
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
    CPI::ConfigSetArchiveC archive(10040, 9, version);
    archive << s.orientate0 << s.orientate1 << s.toPoint.c_str() << s.stakeMode << s.guidance << s.updateXSec
            << s.exaggeration << s.updateAngle << s.qualityCheck << s.chain << s.offset << s.pos << s.height
            << s.beep << s.distToPt << s.setoutType << s.logMeasData << s.offsetRange << s.slopeMethod
            << s.poleGraphic << s.plotType << s.slopeExpand << logFile << logName << u"fmt";
    ASSERT_TRUE(archive.Store());
}

const StoredT CHANGED = {7, 3, u"P1", 2, 3, 1, 4, 1, 5, 0.25, 0.5, 1.0, 2.0, 1, 0.125, 503, 1, 10000.0, 3, 1, 2, 0};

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
    EXPECT_TRUE(model.GetSlopeMethodChangeAllowed());
    EXPECT_EQ(0, model.GetPoleGraphic());
    EXPECT_EQ(0, model.GetPlotType());
    EXPECT_TRUE(model.IsConfigLoaded());
}

class RoadConfigRecordTest : public GBL::TEST::ConfigSetFixture {};

TEST_F(RoadConfigRecordTest, WithoutARecordTheDefaultsAreWrittenAsTheseBytes)
{
    RoadConfigModelC model;
    EXPECT_EQ(9u, model.GetConfigKey());
    EXPECT_EQ(10040u, model.GetApplicationNumber());
    EXPECT_EQ(2u, model.GetConfigVersionNumber());
    EXPECT_EQ(163, model.GetAppName());
    expectDefaults(model);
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

TEST_F(RoadConfigRecordTest, AStoredRecordIsReadAndWrittenBackAsItsBytes)
{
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
    store(CHANGED, 1);
    RoadConfigModelC model;
    expectDefaults(model);
}

TEST_F(RoadConfigRecordTest, ALongPointIdIsCutAndChoicesOutsideTheirListsReadAsDefaults)
{
    StoredT odd = CHANGED;
    odd.toPoint = std::u16string(40, u'x');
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
    EXPECT_EQ(StringC(std::u16string(16, u'x')), model.GetToPoint());
    EXPECT_EQ(0, model.GetOrientate(false));
    EXPECT_EQ(0, model.GetOrientate(true));
    EXPECT_EQ(0, model.GetStakeMode());
    EXPECT_EQ(0, model.GetGuidance());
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
    model.SetToPoint(u"before");
    ASSERT_TRUE(model.LoadConfigData());
    EXPECT_TRUE(model.GetToPoint().IsEmpty());
    EXPECT_EQ(503, model.GetSetoutType());
}

// Observes the model's subject: a reload tells nobody.
class EventsC : public OBS::CommandC {
public:
    explicit EventsC(OBS::SubjectC* subject) : m_observer(&EventsC::On, this) { m_observer.Attach(subject); }
    void On(unsigned short event, unsigned long /*param*/) { events.push_back(event); }
    std::vector<unsigned short> events;

private:
    OBS::ObserverC m_observer;
};

TEST_F(RoadConfigRecordTest, ANewlyActivatedSetIsReadAgainAndNothingElseIs)
{
    RoadConfigModelC model;
    EventsC events(model.GetSubject());
    store(CHANGED);
    ABL::GetConfigSubject()->Notify(5, 5); // a configuration item changed
    ABL::GetConfigSubject()->Notify(9, 0); // a record stored
    EXPECT_EQ(0, model.GetOrientate(false)) << "only a new set is read";
    model.SetSlopeMethodChangeAllowed(false);
    ABL::GetConfigSubject()->Notify(0xFFFE, 0xFFFE);
    EXPECT_EQ(7, model.GetOrientate(false));
    EXPECT_EQ(3, model.GetSlopeMethod());
    EXPECT_FALSE(model.GetSlopeMethodChangeAllowed()) << "a record read leaves the run-time switch";
    EXPECT_TRUE(model.IsConfigLoaded());

    store(CHANGED, 1);
    ABL::GetConfigSubject()->Notify(0xFFFE, 0xFFFE);
    expectDefaults(model);
    EXPECT_TRUE(events.events.empty());
}

} // namespace WymRoadConfigRecordTests
