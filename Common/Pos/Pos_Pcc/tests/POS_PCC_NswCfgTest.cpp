// Engine parameter configuration: every parameter reaches both engine
// objects, the check engine gets its own float-only set-up, and the
// station layout follows the real-time configuration.
#include "Pos/Pos_Pcc/tests/PccTestSupport.h"

#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace CPI;
using PccTest::settingsOf;

// Drives one POS_PCC_CNswCfg and reads the outcome back from the engines that getCheckEngine and
// getMainEngine return. The fixture first puts the stored real-time and control configuration into
// a known state, because configureAll takes no arguments. Each fixture case then runs configureAll
// before it changes single inputs and compares the engine settings again. The NswCfgTables cases
// need no fixture: they call static conversion functions that turn receiver codes, antenna records
// and area corrections into the engine's own form.
constexpr uint32_t kRefId = 0x4001;

class NswCfgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Real-time input 1 gives two stations, the reference at index 0 and the rover at index 1.
        // With input 0 the rover is alone and moves to index 0.
        setRealtime(1, 1);
        POS_CTL_CONFIG c{};
        // Reads the stored record first so that fields not set here keep their values. The full
        // set-up test depends on this: it expects the result of param_mode 2, which is never
        // assigned in this fixture.
        POS_CTL_GetConfig(&c);
        c.pos_option = 0;
        c.rt_option1 = 1;
        ASSERT_EQ(POS_CTL_SetConfig(c), RC_OK);
    }

    static void setRealtime(uint8_t input, uint8_t rtk)
    {
        POS_REF_RTIME_CFG rt{input, rtk};
        // A failed ASSERT_EQ returns from this helper only, so the calling test carries on after
        // it.
        ASSERT_EQ(POS_REF_SetRealtimeCfg(rt), RC_OK);
    }

    // Has to stay above m_cfg: members are initialised in declaration order, and the reference is
    // bound through m_objects.cfg.
    PccTest::CalcObjects m_objects;
    POS_PCC_CNswCfg& m_cfg = *m_objects.cfg;
};

TEST_F(NswCfgTest, FullSetUpWritesBothEnginesAndTheCheckEngineFloatOnly)
{
    m_cfg.configureAll();
    EXPECT_EQ(m_cfg.stationCount(), 2);
    EXPECT_EQ(m_cfg.ownStationIndex(), 1);
    for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
        const EngineSettingsT s = settingsOf(engine);
        EXPECT_EQ(s.m_sStations, 2);
        EXPECT_EQ(s.m_lProcMode, 4); // the rover's code set is not known clear yet
        EXPECT_EQ(s.m_lNoHeightAiding, 1);
        EXPECT_EQ(s.m_lDopKind, 1); // param_mode 2, GDOP
        EXPECT_EQ(s.m_bHeightSmoother, 1);
        EXPECT_NEAR(s.m_dMaskPhase, 10.0, 1e-9);
        EXPECT_EQ(s.m_lCorrectionMode, 1);
        // No reference yet: its station is cleared in both.
        EXPECT_EQ(engine->general.getKnownFlag(0), 0);
    }
    const EngineSettingsT check = settingsOf(getCheckEngine());
    const EngineSettingsT main = settingsOf(getMainEngine());
    EXPECT_EQ(check.m_lFloatOnly, 1);
    EXPECT_EQ(check.m_dLongBaseline, 5000.0);
    EXPECT_EQ(check.m_dUpdateRate, 20.0);
    EXPECT_EQ(getCheckEngine()->general.getInitMode(1), 3);
    EXPECT_EQ(main.m_lFloatOnly, 0);
    // Only inequality is required of the main engine here, so its own rate and init mode may
    // change as long as they differ from the check engine's values.
    EXPECT_NE(main.m_dUpdateRate, 20.0);
    EXPECT_NE(getMainEngine()->general.getInitMode(1), 3);
    EXPECT_EQ(getMainEngine()->floatStage.GetKnownPointTimeLimit(), 200.5);

    // Rover code set clear in check mode: processing mode 5 in both.
    m_cfg.noteRoverFlags(0x00);
    // The flags alone move the mode from 4 to 5; no second configureAll is needed.
    EXPECT_EQ(settingsOf(getCheckEngine()).m_lProcMode, 5);
    EXPECT_EQ(settingsOf(getMainEngine()).m_lProcMode, 5);
}

TEST_F(NswCfgTest, StationCountFollowsTheRealtimeInput)
{
    m_cfg.configureAll();
    // Brings the mode to 5 first. Straight after configureAll it is 4 already, and the drop to 4
    // checked below would prove nothing.
    m_cfg.noteRoverFlags(0x00);
    // rtk_enabled alone: only the processing set-up changes.
    m_cfg.applyRealtimeConfig(POS_REF_RTIME_CFG{1, 0});
    EXPECT_EQ(m_cfg.stationCount(), 2);
    EXPECT_EQ(settingsOf(getMainEngine()).m_lProcMode, 4);
    EXPECT_EQ(settingsOf(getCheckEngine()).m_lProcMode, 4);
    // Rover alone: both engines reset and rebuilt with one station.
    setRealtime(0, 0);
    // The stored configuration was set to the same values just before, so stored and passed
    // settings agree while the engines are rebuilt.
    m_cfg.applyRealtimeConfig(POS_REF_RTIME_CFG{0, 0});
    EXPECT_EQ(m_cfg.stationCount(), 1);
    EXPECT_EQ(m_cfg.ownStationIndex(), 0);
    for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
        EXPECT_EQ(settingsOf(engine).m_sStations, 1);
        EXPECT_EQ(settingsOf(engine).m_lProcMode, 1);
        // The position component's reset asks for an ambiguity reset.
        EXPECT_TRUE(engine->general.isAmbReset());
    }
    // With one station, index 0 belongs to the rover and no place is left for a reference, so the
    // call returns -1 and the id stays 0.
    EXPECT_EQ(m_cfg.setReference(kRefId), -1);
    EXPECT_EQ(m_cfg.referenceId(), 0u);
}

TEST_F(NswCfgTest, ReferenceStationParametersPositionAndBadPositionReport)
{
    m_cfg.configureAll();
    POS_REF_PARAMETERS params{};
    params.station_id = kRefId;
    params.rcv_type = 13;
    std::strcpy(params.antenna.szAntName, "REFERENCE ANTENNA");
    ASSERT_EQ(m_cfg.setReference(kRefId), 0);
    EXPECT_EQ(m_cfg.stationIndexOf(kRefId), 0);
    EXPECT_EQ(m_cfg.stationIndexOf(0x4002), -1);

    // Parameters of another station are ignored.
    POS_REF_PARAMETERS other = params;
    other.station_id = 0x4002;
    // Code 14 would become engine type 9, so the 0 expected below shows that nothing was written
    // for the foreign station.
    other.rcv_type = 14;
    m_cfg.applyReferenceParameters(other);
    EXPECT_EQ(settingsOf(getMainEngine()).m_alReceiverType[0], 0);
    m_cfg.applyReferenceParameters(params);
    for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
        EXPECT_EQ(settingsOf(engine).m_alReceiverType[0], 12); // code 13
    }

    const POS_COORDS position{{0.8, 0.15, 350.0}};
    m_cfg.setReferencePosition(0x4002, position);
    EXPECT_EQ(m_cfg.referencePositionState(), 0);
    m_cfg.setReferencePosition(kRefId, position);
    EXPECT_EQ(m_cfg.referencePositionState(), 1);
    for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
        EXPECT_EQ(engine->general.getKnownFlag(0), 1);
        const double* geo = engine->general.getKnownPosition(0, 2);
        ASSERT_NE(geo, nullptr);
        // Angles go in as radians and are read back in degrees, 0.8 becoming about 45.8366, while
        // the height of 350.0 is unchanged.
        EXPECT_NEAR(geo[0], 0.8 * 57.29577951308232, 1e-9);
        EXPECT_NEAR(geo[2], 350.0, 1e-9);
    }

    PccTest::Recorder bad(POS::CTL::getBadRefPosSubject());
    m_cfg.noteBadReferencePosition();
    // A repeated report for the same position raises no second event. Setting the position again,
    // even with equal values, re-arms the report, which gives the second event below.
    m_cfg.noteBadReferencePosition();
    EXPECT_EQ(bad.events.size(), 1u);
    m_cfg.setReferencePosition(kRefId, position);
    m_cfg.noteBadReferencePosition();
    EXPECT_EQ(bad.events.size(), 2u);

    m_cfg.clearReferencePosition(kRefId);
    EXPECT_EQ(getMainEngine()->general.getKnownFlag(0), 0);
    m_cfg.dropReference(kRefId);
    EXPECT_EQ(m_cfg.referenceId(), 0u);
    EXPECT_EQ(m_cfg.stationIndexOf(kRefId), -1);
}

TEST_F(NswCfgTest, ControlConfigurationAndElevationMaskInBothEngines)
{
    m_cfg.configureAll();
    // Height aiding is stored inverted: option 0 yields 1, options 1 and 3 yield 0. Modes 1, 2 and
    // 5 become kinds 0, 1 and 4, one less each, while 0 and 6 fall back to kind 1.
    struct Case {
        uint8_t posOption, paramMode;
        int32_t noHeightAiding, dopKind;
    } cases[] = {{0, 2, 1, 1}, {1, 1, 0, 0}, {3, 5, 0, 4}, {1, 0, 0, 1}, {1, 6, 0, 1}};
    for (const Case& c : cases) {
        POS_CTL_CONFIG cfg{};
        cfg.pos_option = c.posOption;
        cfg.param_mode = c.paramMode;
        // 7.5 has an exact float representation, so the limit can be compared with EXPECT_EQ.
        cfg.param_value = 7.5f;
        m_cfg.applyControlConfig(cfg);
        for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
            const EngineSettingsT s = settingsOf(engine);
            EXPECT_EQ(s.m_lNoHeightAiding, c.noHeightAiding) << int(c.posOption);
            EXPECT_EQ(s.m_lDopKind, c.dopKind) << int(c.paramMode);
            EXPECT_EQ(s.m_fGdopLimit, 7.5f);
        }
    }
    m_cfg.applyMinElevation(15.0 / 57.29577951308232);
    EXPECT_NEAR(settingsOf(getCheckEngine()).m_dMaskPhase, 15.0, 1e-9);
    EXPECT_NEAR(settingsOf(getMainEngine()).m_dMaskPhase, 15.0, 1e-9);
}

TEST(NswCfgTables, ReceiverTypeCodes)
{
    // Indexed by receiver code. The mapping is not one to one: codes 9, 10 and 14 share type 9,
    // and codes 17 and 20 share type 16, so a code cannot be recovered from its type.
    const int32_t expected[21] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 9, 14, 15, 16, 17, 18, 16};
    for (uint8_t code = 0; code <= 20; ++code) {
        EXPECT_EQ(POS_PCC_CNswCfg::engineReceiverType(code), expected[code]) << int(code);
    }
    EXPECT_EQ(POS_PCC_CNswCfg::engineReceiverType(21), 0);
    EXPECT_EQ(POS_PCC_CNswCfg::engineReceiverType(255), 0);
}

TEST(NswCfgTables, AntennaRecord)
{
    using POS::CAL::EngineAntennaT;
    POS_ANT_INFO a{};
    // Leaves the last byte at the zero that a{} gave it, so the name is as long as the field
    // allows and still terminated.
    std::memset(a.szAntName, 'A', sizeof a.szAntName - 1);
    a.flags = 0x01 | 0x02 | 0x04 | 0x80;
    a.l1_pco_n = 0.001f;
    a.l2_pco_n = 0.003f;
    a.l1_pco_e = -0.002f;
    a.l2_pco_e = 0.0f;
    a.l1_pco_up = 0.060f;
    a.l2_pco_up = 0.050f;
    a.pcv_rows = 40; // more than the table holds
    a.pcv_cols = 19;
    a.pcv[0][0][0] = 25;
    a.pcv[1][36][18] = -40;
    POS::CAL::StationAntennaT r;
    POS_PCC_CNswCfg::buildAntenna(a, &r);
    EXPECT_EQ(std::strlen(r.acName), 30u);
    EXPECT_EQ(r.model.ulFlags, 0x07u | EngineAntennaT::NO_HORIZONTAL_OFFSETS);
    for (float f : r.model.afOffsets[0]) {
        EXPECT_EQ(f, 0.0f);
    }
    // The second block holds L2 minus L1: north 0.003 - 0.001 = 0.002, east 0.0 - (-0.002) =
    // 0.002, up 0.050 - 0.060 = -0.010. The first block is the zero point of these differences.
    EXPECT_NEAR(r.model.afOffsets[1][0], 0.002, 1e-7);
    EXPECT_NEAR(r.model.afOffsets[1][1], 0.002, 1e-7);
    EXPECT_NEAR(r.model.afOffsets[1][2], -0.010, 1e-7);
    EXPECT_EQ(r.model.unAzimuths, 40);
    // Table values are scaled by 0.0001 here, so 25 becomes 0.0025 and -40 becomes -0.004.
    EXPECT_NEAR(r.model.afTable[0][0][0], 0.0025, 1e-7);
    EXPECT_NEAR(r.model.afTable[1][36][18], -0.004, 1e-7);

    // Harmonics without the second-block bit: one block at 0.00001.
    a.flags = 0x08 | 0x04;
    POS_PCC_CNswCfg::buildAntenna(a, &r);
    EXPECT_NEAR(r.model.afTable[0][0][0], 0.00025, 1e-8);
    // The same r is used again, so these zeros also show that the second call removes the -0.004
    // and -0.010 left by the first.
    EXPECT_EQ(r.model.afTable[1][36][18], 0.0f);
    EXPECT_EQ(r.model.afOffsets[1][2], 0.0f);
}

TEST(NswCfgTables, AreaCorrectionRecord)
{
    POS_REF_VR_CORRECTION v{};
    v.kind = 7;
    // The time is given in milliseconds of the week and comes out in seconds: 518400500 becomes
    // 518400.5.
    v.time = BSS::TIM::GpsC(1316, 518400500);
    v.valid = 1;
    v.xyz[1] = 12.5;
    v.count = 2;
    v.entry[1] = POS_REF_VR_ENTRY{17, 1, 44, {1, -2, 3, -4}};
    POS::CAL::AreaCorrectionT r;
    POS_PCC_CNswCfg::buildAreaCorrection(v, &r);
    // An unsupported kind only switches the record off; time, offsets and entries are still
    // copied, as the next checks show.
    EXPECT_EQ(r.lEnabled, 0); // kinds other than 0 and 1
    EXPECT_EQ(r.dRefTime, 518400.5);
    EXPECT_EQ(r.adOffset[1], 12.5);
    EXPECT_EQ(r.usCount, 2);
    EXPECT_EQ(r.aEntry[1].cSat, 17);
    EXPECT_EQ(r.aEntry[1].cIssue, 44);
    EXPECT_EQ(r.aEntry[1].sE0, -4);
    v.kind = 1;
    POS_PCC_CNswCfg::buildAreaCorrection(v, &r);
    EXPECT_EQ(r.lEnabled, 1);
}

} // namespace
