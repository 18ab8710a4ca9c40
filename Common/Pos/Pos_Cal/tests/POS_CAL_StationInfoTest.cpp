// Station information: known positions, antennas, area corrections.
#include "Pos/Pos_Cal/CCalEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

const double kGeo[3] = {35.0, 139.0, 50.0};

// Every test begins with station 0 known at kGeo and already copied into m_stations, so a later
// non-zero result of copyStations comes from what the test itself changed.
class StationInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_info.initStations(true), 0);
        m_control.setDefaults(0);
        POS::CAL::clearStations(&m_stations);
        m_info.setStationPosition(0, kGeo, nullptr, nullptr);
        // The first copy places the station, which had no position yet:
        // not a move.
        ASSERT_EQ(m_info.copyStations(&m_stations), 0);
        ASSERT_EQ(m_info.copyStations(&m_stations), 0);
    }

    // The offset is always applied to kGeo and does not add up over calls. The shift is made along
    // the ECEF X axis, so the position goes from geodetic to Cartesian and back, because
    // storeKnownPosition takes geodetic coordinates.
    int16_t moveBy(double metres)
    {
        double geo[3];
        std::memcpy(geo, kGeo, sizeof geo);
        POS::CAL::PosBlockT b{};
        std::memcpy(b.adGeo, geo, sizeof geo);
        POS::CAL::blockFromGeo(&b);
        b.adXyz[0] += metres;
        POS::CAL::blockFromXyz(&b);
        m_info.storeKnownPosition(0, b.adGeo, nullptr, nullptr);
        return m_info.copyStations(&m_stations);
    }

    // The component inside an engine object of the test's own, with the
    // peers it reaches.
    std::unique_ptr<CCalEngine> m_engine = std::make_unique<CCalEngine>();
    // These references bind to parts of the engine's general component, so m_engine has to be
    // declared, and thereby constructed, before them.
    CInitStaInfo& m_info = m_engine->general;
    CProcControl& m_control = m_engine->general;
    CFlags& m_flags = m_engine->general;
    POS::CAL::EngineStationsT m_stations{};
};

TEST_F(StationInfoTest, KnownPositionMovesAreReported)
{
    EXPECT_EQ(m_stations.aStation[0].lType, 1);
    EXPECT_EQ(m_stations.aStation[0].lMode, 1);
    // The rover without a position of its own starts at the reference.
    EXPECT_NEAR(m_stations.aStation[1].pos.adXyz[2], m_stations.aStation[0].pos.adXyz[2], 1e-9);
    // The three calls place the station 0.9, 5.9 and 25.9 mm from kGeo, so successive positions
    // are 0.9, 5 and 20 mm apart.
    EXPECT_EQ(moveBy(0.0009), 0);
    EXPECT_EQ(moveBy(0.0059), STA_KNOWN_SHIFTED);
    EXPECT_EQ(moveBy(0.0259), STA_KNOWN_MOVED);
    // The move was taken over by the previous copy, so copying again without a new position
    // reports nothing.
    EXPECT_EQ(m_info.copyStations(&m_stations), 0);
}

TEST_F(StationInfoTest, FirstAreaCorrectionResetsAmbiguitiesAndIsReportedOnce)
{
    POS::CAL::AreaCorrectionT area{};
    area.usCount = 1;
    area.aEntry[0].cSat = 4;
    EXPECT_EQ(m_info.setAreaCorrection(area), 0);
    // The reset flag is raised when the correction is set, before any copy; the copy then carries
    // the data and reports the change.
    EXPECT_TRUE(m_flags.isAmbReset());
    EXPECT_EQ(m_info.copyStations(&m_stations), STA_KNOWN_SHIFTED);
    EXPECT_EQ(m_info.copyStations(&m_stations), 0);
    EXPECT_EQ(m_stations.area.aEntry[0].cSat, 4);
}

TEST_F(StationInfoTest, AntennaChangesAskForCheckOrReset)
{
    POS::CAL::StationAntennaT a{};
    std::strcpy(a.acName, "TRM29659.00");
    a.model.ulFlags = POS::CAL::EngineAntennaT::OFFSETS;
    a.model.afOffsets[0][2] = 0.100f;
    // A usable ambiguity table in the position component.
    POS::CAL::FixedAmbOutputT table;
    POS::CAL::resetAmbTable(&table, false);
    // The table is made usable by hand so that the soft reset further down has something visible
    // to clear.
    table.bUsable = 1;
    POS::CAL::SlipRecT slips[2];
    POS::CAL::initSlipRec(&slips[0]);
    POS::CAL::initSlipRec(&slips[1]);
    m_engine->position.postAmbiguities(table, slips);
    // Posted ambiguities reach the position component's table only here. If this step failed, the
    // later check for bUsable 0 could pass without any reset.
    ASSERT_EQ(m_engine->position.applyPosted(), 1);
    m_info.setAntenna(1, a); // new name and offsets switched on
    EXPECT_TRUE(m_flags.isAmbReset());
    EXPECT_EQ(m_engine->position.table().bUsable, 0); // soft reset
    // Flags stay set until cleared, so each step clears them to see only the effect of its own
    // call.
    m_flags.clearAll();

    // A change of 3 mm in one offset asks only for the check, not for the ambiguity reset.
    a.model.afOffsets[1][0] = 0.003f;
    m_info.setAntenna(1, a);
    EXPECT_TRUE(m_flags.isFlag3());
    EXPECT_FALSE(m_flags.isAmbReset());
    m_flags.clearAll();

    // This is 6 mm away from the 3 mm set before, enough for the reset.
    a.model.afOffsets[1][0] = 0.009f;
    m_info.setAntenna(1, a);
    EXPECT_TRUE(m_flags.isAmbReset());
    m_flags.clearAll();

    // The offsets stay as they were, so the new name alone causes this reset.
    std::strcpy(a.acName, "OTHER");
    m_info.setAntenna(1, a);
    EXPECT_TRUE(m_flags.isAmbReset());
}

TEST_F(StationInfoTest, SameRoverModeLeavesTheCounts)
{
    m_info.setStationMode(1, 3, &m_control);
    EngineSettingsT s;
    m_control.getSettings(&s);
    EXPECT_EQ(s.m_asMinPhaseSats[0], 5);
    // Counts changed behind the component's back stay as they are.
    m_control.useKnownPointCounts();
    // Mode 3 gave a count of 5 when it was first set. Setting it again does not apply the mode's
    // counts a second time, so the 4 from useKnownPointCounts survives.
    m_info.setStationMode(1, 3, &m_control);
    m_control.getSettings(&s);
    EXPECT_EQ(s.m_asMinPhaseSats[0], 4);
    EXPECT_EQ(m_info.getInitMode(1), 3);
}

TEST_F(StationInfoTest, CodeSolutionFarFromTheKnownPosition)
{
    CCompInfo& store = m_engine->tools;
    ASSERT_EQ(store.init(false), 0);
    struct Case {
        double offset;
        int16_t expected;
    };
    // The limit lies between 150 m and 250 m. Both cases write record 5, the second one over the
    // first.
    for (const Case& c : {Case{150.0, 0}, Case{250.0, STA_KNOWN_DISAGREES}}) {
        CompInfoRecT r;
        initCompInfoRec(&r);
        std::memcpy(r.adXyz, m_info.getKnownEcef(0), sizeof r.adXyz);
        r.adXyz[1] += c.offset;
        // Covariances are packed as a triangle with the diagonal at indices 0, 2 and 5.
        r.adCov[0] = r.adCov[2] = r.adCov[5] = 1.0;
        r.dScale = 1.0;
        r.lQuality = 3;
        r.sSolutionStation = 0;
        r.sStatus = 0;
        store.storeRecord(r, 5);
        EXPECT_EQ(m_info.checkKnownPosition(4), c.expected) << c.offset;
    }
}

TEST_F(StationInfoTest, KnownCovarianceInBothFrames)
{
    const double cov[6] = {1.0, 0.0, 4.0, 0.0, 0.0, 9.0}; // north, east, up variances
    m_info.setKnownPoint(1, kGeo, cov, 2);
    double local[3], ecef[6];
    m_info.getKnownVariances(1, 3, local);
    EXPECT_EQ(local[2], 9.0);
    m_info.getKnownCovariance(1, 1, ecef);
    // 1 + 4 + 9 = 14, which can be checked without knowing the rotation at this place.
    EXPECT_NEAR(ecef[0] + ecef[2] + ecef[5], 14.0, 1e-9); // the trace stays
    // The result can be null, so a caller has to test it before reading coordinates.
    EXPECT_EQ(m_info.getKnownPosition(1, 4), nullptr);
}

} // namespace
