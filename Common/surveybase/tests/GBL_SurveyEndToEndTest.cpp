// The survey screen end to end on the replayed baseline: rover 3040 in the
// receiver's place, base 0759 heard as RTCM 3 on the link port. Screen 114
// is opened on a new job by its id, F1 starts the occupation the survey
// settings select (stop after five positions), the static antenna height is
// raised to 0.300 m on line 200 and F1 stores. A fresh connection to the
// job then finds the point, its GNSS data and application record, and the
// reference station heard; positions are held against the independent
// solution of the recordings, converted by PROJ.
#include "GblSurveyScreen.h"
#include "SurveyReplayFixture.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGpsReferenceStationExtent.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using GBL::SurveyControllerC;

// WGS 84 geocentric to geographic (latitude, longitude in radians, height),
// by PROJ.
class SurveyGeographicC {
public:
    SurveyGeographicC() : m_pj(proj_create_crs_to_crs(PJ_DEFAULT_CTX, "EPSG:4978", "EPSG:4979", nullptr)) {}
    ~SurveyGeographicC() { proj_destroy(m_pj); }
    SurveyGeographicC(const SurveyGeographicC&) = delete;
    SurveyGeographicC& operator=(const SurveyGeographicC&) = delete;

    bool valid() const { return m_pj != nullptr; }
    // Latitude, longitude (radians) and ellipsoidal height of `xyz`.
    std::array<double, 3> of(const double xyz[3]) const
    {
        const PJ_COORD out = proj_trans(m_pj, PJ_FWD, proj_coord(xyz[0], xyz[1], xyz[2], 0));
        // EPSG:4979 answers latitude, longitude in degrees.
        return {out.v[0] * std::numbers::pi / 180.0, out.v[1] * std::numbers::pi / 180.0, out.v[2]};
    }

private:
    PJ* m_pj;
};

// Metres between two geographic positions, horizontally (small distances).
double surveyHorizontalMetres(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double EARTH_RADIUS = 6371000.0;
    double dLon = lon1 - lon2;
    dLon = std::remainder(dLon, 2.0 * std::numbers::pi);
    return EARTH_RADIUS * std::hypot(lat1 - lat2, dLon * std::cos(lat1));
}

class GblSurveyEndToEndTest : public GBL::TEST::SurveyReplayTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }

    // Stop after five positions: the survey modifier's automatic stop.
    static void StopAfterFivePositions()
    {
        QCF::OccupationConfigC config;
        ASSERT_EQ(CPI::RC_OK, config.get());
        config.m_bAutoStop = true;
        config.m_ucRealtimeStop = QCF::NUM_POS_INDICATOR;
        config.m_usNumberOfPositions = 5;
        ASSERT_EQ(CPI::RC_OK, config.activate(false));
    }
};

TEST_F(GblSurveyEndToEndTest, F1OccupiesStopsAndStoresTheFixedPointWithItsGnssDataAndTheStationHeard)
{
    const SurveyGeographicC geographic;
    ASSERT_TRUE(geographic.valid());
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(StopAfterFivePositions());
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("REPLAY"));
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
    screen->GetModel()->SetPointId(u"K1", true);

    // The epochs before the solution fixed, each through the position task.
    POS::PositionEngineC* engine = QMN::TEST::firmwarePositionEngine();
    ASSERT_NE(engine, nullptr);
    BSS::TSK::CommandTaskC* positionTask = PosTest::engineTask(*engine, PosTest::TASK_POSITION);
    ASSERT_NE(positionTask, nullptr);
    BSS::TSK::TEST::BarrierC barrier;
    constexpr std::size_t START_EPOCH = 10;
    for (std::size_t k = 0; k < START_EPOCH; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        ASSERT_TRUE(barrier.pass(positionTask)) << "epoch " << k;
    }
    GUI::PresentationLoopC::ProcessPending();
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Occupying);

    // Epoch by epoch until the occupation stopped.
    const int64_t first = m_rover.epochs.front().time.getTotalMs();
    double truthSum[3] = {};
    int occupied = 0;
    for (std::size_t k = START_EPOCH; k < m_rover.epochs.size() && screen->GetSurveyState() == GBL::SS_Occupying; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        ASSERT_TRUE(barrier.pass(positionTask)) << "epoch " << k;
        const double* truth = RealBaseline::roverTruth(m_rover.epochs[k].time.getTotalMs() - first);
        ASSERT_NE(truth, nullptr);
        for (int i = 0; i < 3; ++i) {
            truthSum[i] += truth[i];
        }
        ++occupied;
        deliverUntil([&] {
            return screen->GetSurveyState() != GBL::SS_Occupying || screen->GetModel()->GetStaticEpochs() > 0;
        });
    }
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Stopped) << "after " << occupied << " epochs, static epochs " << screen->GetModel()->GetStaticEpochs() << " modifier " << screen->GetModel()->GetSurveyModifier() << " progress " << [] { float p = -1; long r = 0; (void)GBL::SurveyController()->getOccupationIndicatorStatus(&p, &r); return p; }();
    const SDI::PositionC occupation = screen->GetModel()->GetPosition();
    EXPECT_EQ(static_cast<long>(occupation.GetCoordinateSubClass()), 4) << "fixed";

    // Line 200 below the point id: the static antenna height.
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN});
    for (const char c : std::string("0.3")) {
        GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(c));
    }
    GBL::TEST::pressKeys({GUI::KEY_ENTER});
    float height = 0.0f;
    bool vertical = false;
    screen->GetModel()->GetStaticAntHeight().GetHeight(height, vertical);
    ASSERT_FLOAT_EQ(height, 0.3f);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job("REPLAY");
    const auto points = ABL::TEST::pointsOf(job.database(), u"K1", 32);
    ASSERT_EQ(points.size(), 1u);
    const SDI::PositionC stored = points[0]->GetPosition();
    EXPECT_EQ(static_cast<long>(stored.GetCoordinateClass()), 35);
    EXPECT_EQ(static_cast<long>(stored.GetCoordinateSubClass()), 4);
    const double truthMean[3] = {truthSum[0] / occupied, truthSum[1] / occupied, truthSum[2] / occupied};
    const std::array<double, 3> truth = geographic.of(truthMean);
    EXPECT_LT(surveyHorizontalMetres(stored.GetCoords().GetOrd1(), stored.GetCoords().GetOrd2(), truth[0], truth[1]),
              0.02);
    EXPECT_NEAR(stored.GetCoords().GetOrd3(), occupation.GetCoords().GetOrd3() - 0.3, 1e-3);
    SDI::GPSMeasDataC meas;
    ASSERT_TRUE(points[0]->GetGPSMeasData(&meas));

    const ODM::DbApplicationRefC creator = points[0]->GetCreatorApplication();
    ASSERT_FALSE(creator.IsNull());
    EXPECT_EQ(std::u16string(creator->GetApplId()), u"ApplSurvey");
    EXPECT_EQ(creator->GetApplType(), 10001u);
    const ODM::DbInstrumentInfoRefC instrument = creator->GetInstrumentInfo();
    ASSERT_FALSE(instrument.IsNull());
    EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentFamily()), "GPSZento");
    EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentSerialNum()), "4711");

    // The station heard, at its antenna reference point (1006).
    ODM::DbGpsReferenceStationIteratorC records;
    ODM::DbGpsReferenceStationExtentC(job.database(), false).SetupIterator(nullptr, records);
    ODM::DbGpsReferenceStationRefC record;
    ASSERT_TRUE(records.Next(record));
    const SDI::PositionC station = record->GetStationPoint()->GetPosition();
    const std::array<double, 3> base = geographic.of(RealBaseline::kBase);
    EXPECT_LT(surveyHorizontalMetres(station.GetCoords().GetOrd1(), station.GetCoords().GetOrd2(), base[0], base[1]),
              0.015);
    EXPECT_NEAR(station.GetCoords().GetOrd3(), base[2], 0.015);
    EXPECT_FALSE(records.Next(record)) << "one station";
}

} // namespace
