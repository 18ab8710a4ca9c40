// Observation model selection, satellite pairing and the rejection check.
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstring>

namespace {

using POS::CTL::StationObsT;

// Sets up two stations that see the same six satellites. The engine is declared before m_control
// because that reference points into it.
class PairingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_control.setDefaults(0);
        m_control.buildProcessingSteps(2, 2, 5, 0);
        // The receiver types bring the in-use flags in line with the two entries.
        ASSERT_EQ(m_control.setReceiverType(1, 0, 0), 0);
        // The settings are a copy, so they are fetched only after the steps and receiver type are
        // set; later changes to the control would not reach m_s.
        m_control.getSettings(&m_s);
        ASSERT_EQ(m_s.m_abUseCode[2], 0);
        POS::CAL::clearStations(&m_stations);
        std::memset(m_obs, 0, sizeof m_obs);
        m_stations.aStation[1].lMode = OBS_CODE_DIFF;
        // Six satellites, zenith 20..70 degrees, locked 100 s, on both
        // stations in reverse channel order at the reference.
        for (int k = 0; k < 6; ++k) {
            for (int st = 0; st < 2; ++st) {
                // Station 1 keeps satellite 10 + k in channel k, station 0 in channel 5 - k, so a
                // pairing that matched by channel number instead of satellite would fail.
                const int ch = st == 1 ? k : 5 - k;
                POS::CTL::StationObsSatT& s = m_obs[st].sat[ch];
                s.prn = static_cast<int8_t>(10 + k);
                for (int f = 0; f < 2; ++f) {
                    s.flags[f] = POS::CTL::SO_SLOT_CODE | POS::CTL::SO_SLOT_PHASE;
                    s.cont[f] = 2000;
                }
                POS::CAL::ChannelGeoT& g = m_stations.aGeo[st][ch];
                g.cSat = static_cast<uint8_t>(10 + k);
                g.cValid = 1;
                // The sixth satellite is placed at 85 degrees so that the elevation mask has one
                // to remove.
                g.dZenith = k == 5 ? 85.0 : 20.0 + 10.0 * k;
            }
            m_obs[0].num_sats = m_obs[1].num_sats = 6;
        }
    }

    // Fills ref and rov with channel numbers of stations 0 and 1. Equal positions in the two
    // arrays name the same satellite, and -1 follows the last pair.
    int16_t pair(int32_t type, int8_t ref[12], int8_t rov[12])
    {
        return m_update.pairSatellites(m_stations, nullptr, m_obs, m_s, type, 1, false, 0, 1, ref, rov);
    }

    std::unique_ptr<CCalEngine> m_engine = std::make_unique<CCalEngine>();
    CProcControl& m_control = m_engine->general;
    EngineSettingsT m_s{};
    POS::CAL::EngineStationsT m_stations{};
    StationObsT m_obs[2];
    CPosUpdate m_update;
};

TEST_F(PairingTest, ElevationOrderMaskAndMatchingReferenceChannels)
{
    int8_t ref[12], rov[12];
    ASSERT_EQ(pair(OBS_CODE_DIFF, ref, rov), 0);
    // 85 degrees zenith is below the 10 degree mask; the rest by zenith.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rov[i], i);
        EXPECT_EQ(ref[i], 5 - i);
    }
    EXPECT_EQ(rov[5], -1);
    // The mask needs zenith angles from a known position, so with mode 0 the satellite at 85
    // degrees comes back as the sixth pair.
    m_stations.aStation[1].lMode = 0; // position unknown: no mask
    ASSERT_EQ(pair(OBS_CODE_DIFF, ref, rov), 0);
    EXPECT_EQ(rov[5], 5);
    EXPECT_EQ(pair(9, ref, rov), POS_PAIR_BAD_TYPE);
}

TEST_F(PairingTest, RecentlyLockedSatellitesGoBehind)
{
    m_obs[1].sat[0].cont[0] = 100; // 5 s
    // The short lock is on the second frequency here and still moves the satellite back, even for
    // a code step.
    m_obs[1].sat[2].cont[1] = 100;
    int8_t ref[12], rov[12];
    ASSERT_EQ(pair(OBS_CODE_DIFF, ref, rov), 0);
    // Short locks go to the back; the others keep their elevation order.
    const int8_t expected[5] = {1, 3, 4, 0, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rov[i], expected[i]) << i;
    }
    // Channels differ between the stations, so the pairing is verified through the satellite
    // number.
    EXPECT_EQ(m_obs[0].sat[ref[0]].prn, m_obs[1].sat[rov[0]].prn);
}

TEST_F(PairingTest, TooFewSatellitesWithCodeAtBothStations)
{
    for (int ch = 0; ch < 6; ++ch) {
        if (m_obs[0].sat[ch].prn != 10 && m_obs[0].sat[ch].prn != 11) {
            // Only satellites 10 and 11 keep first-frequency code at the reference. Station 1
            // still has six, so it is the common count of two that fails.
            m_obs[0].sat[ch].flags[0] = 0;
        }
    }
    int8_t ref[12], rov[12];
    EXPECT_EQ(pair(OBS_CODE_DIFF, ref, rov), POS_TOO_FEW);
}

TEST_F(PairingTest, ModelSelection)
{
    ModelT model{};
    int32_t mode = 0;
    // Steps are copied before they are altered, which leaves m_s intact for the later cases.
    ProcStepT step = m_s.m_aSteps[1]; // code differences
    ASSERT_EQ(step.lObsType, OBS_CODE_DIFF);
    EXPECT_EQ(m_update.selectModel(m_s, &step, m_stations, 0, 1, 0, 0, &mode, &model), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_NEAR(model.dVarFactor, 0.111111, 1e-12);
    EXPECT_EQ(model.adVar[0], 6.0);
    step.lCombMode = 4;
    EXPECT_EQ(m_update.selectModel(m_s, &step, m_stations, 0, 1, 0, 0, &mode, &model), 0);
    // The variance of a linear combination is the sum of squared coefficients times the single
    // variances: 6.48 * 6 + 2.39 * 6, about 53.2, where the uncombined code had 6.
    EXPECT_NEAR(model.adVar[0], 6.4807299306944515 * 6.0 + 2.38927437036813 * 6.0, 1e-9);
    // The combination is carried as the first observable alone, so the second is switched off.
    EXPECT_EQ(model.abEnable[1], 0);
    EXPECT_EQ(model.adCoeff[0], CODE_IF_1);

    ProcStepT phase = m_s.m_aSteps[0];
    ASSERT_EQ(phase.lObsType, OBS_PHASE);
    // Phase needs fixed ambiguities, and with none available the step is refused by its own code.
    EXPECT_EQ(m_update.selectModel(m_s, &phase, m_stations, 0, 1, 0, 0, &mode, &model), POS_PHASE_WITHOUT_FIX);
    ProcStepT doppler = phase;
    doppler.lObsType = OBS_DOPPLER;
    // The argument after the two station indices is 0 here and 20 in the next call. Zero gives the
    // missing interval error, so the next call passes 20 to get as far as the type check.
    EXPECT_EQ(m_update.selectModel(m_s, &doppler, m_stations, 0, 1, 0, 1, &mode, &model), POS_DOPPLER_NO_INTERVAL);
    doppler.lObsType = 2;
    EXPECT_EQ(m_update.selectModel(m_s, &doppler, m_stations, 0, 1, 20, 1, &mode, &model), POS_MODEL_TYPE);
}

// Runs pairing, measurement update and rejection check in sequence, since the check works on the
// counters the update leaves behind.
TEST(RejectionCheck, OneRejectionResetsOnlyThatSatellite)
{
    // Exercised through a code-difference update whose one satellite is 50 m off.
    const auto engine = std::make_unique<CCalEngine>();
    CProcControl& control = engine->general;
    control.setDefaults(0);
    control.buildProcessingSteps(2, 1, 2, 0);
    EngineSettingsT s;
    control.getSettings(&s);
    POS::CAL::EngineStationsT stations;
    POS::CAL::clearStations(&stations);
    StationObsT obs[2];
    std::memset(obs, 0, sizeof obs);
    const double los[7][3] = {{0.0, 0.0, 1.0},  {0.7, 0.0, 0.7},  {-0.7, 0.0, 0.7}, {0.0, 0.7, 0.7},
                              {0.0, -0.7, 0.7}, {0.5, 0.5, 0.7}, {-0.5, -0.5, 0.7}};
    for (int st = 0; st < 2; ++st) {
        stations.aStation[st].lType = st == 0 ? 1 : 0;
        stations.aStation[st].lMode = OBS_CODE_DIFF;
        // With only this element set, up is the z axis, which matches the direction vectors above.
        stations.aStation[st].pos.adRotUp[2] = 1.0;
        obs[st].num_sats = 7;
        for (int k = 0; k < 7; ++k) {
            POS::CTL::StationObsSatT& sat = obs[st].sat[k];
            sat.prn = static_cast<int8_t>(k + 1);
            sat.flags[0] = POS::CTL::SO_SLOT_CODE;
            sat.costas[0] = 0x80;
            // Measured and computed ranges are both 2.0e7 m, so the differences vanish except for
            // the 50 m on satellite 5 (k = 4) at station 1.
            sat.range[0] = 2.0e7 + (st == 1 && k == 4 ? 50.0 : 0.0);
            sat.cont[0] = 4000;
            POS::CAL::ChannelGeoT& g = stations.aGeo[st][k];
            g.cSat = static_cast<uint8_t>(k + 1);
            g.cValid = 1;
            g.dWeight = 1.0;
            g.dRange = 2.0e7;
            std::memcpy(g.adLos, los[k], sizeof g.adLos);
        }
    }
    POS::CAL::FixedAmbOutputT table;
    POS::CAL::resetAmbTable(&table, false);
    table.bUsable = 1;
    for (int k = 0; k < 7; ++k) {
        // The slot map is indexed by satellite number minus 1, so satellite 5 is entry 4.
        table.acSlot[0][k] = static_cast<int8_t>(k);
        table.aulFlags[k] = POS::CAL::AMB_VALUE | POS::CAL::AMB_IN_USE;
        ++table.sCount;
    }
    const AmbiguityContextT amb{&table, nullptr};

    CPosUpdate& update = engine->position;
    POS::CAL::KalmanFilterT f{};
    // The filter only borrows these arrays, so they must outlive it. Five states need 15 packed
    // elements, and the state vector follows at ud + 15 in the same array.
    double ud[28] = {}, row[7] = {}, noise[6] = {1e20, 1e20, 1e20, 1e20, 1e20, 0.0}, init[6] = {};
    f.sStates = 5;
    f.pdUD = ud;
    f.pdRow = row;
    f.pdState = ud + 15;
    f.sClocks = 2;
    f.sPositions = 3;
    for (int i = 0; i < 5; ++i) {
        // A variance of 1e20 on the diagonal means no prior knowledge, so the solution rests on
        // the seven measurements. Against five unknowns that leaves two redundant ones, without
        // which the outlier could not be detected.
        ud[POS::CAL::packedIndex(i, i)] = 1e20;
        init[i] = 1e20;
    }
    f.pdProcNoise = noise;
    f.pdInitVar = init;
    ModelT model{};
    model.adVar[0] = 1.0;
    model.abEnable[0] = 1;
    model.adCoeff[0] = 1.0;
    int8_t ref[12], rov[12];
    ASSERT_EQ(update.pairSatellites(stations, nullptr, obs, s, OBS_CODE_DIFF, 1, false, 0, 1, ref, rov), 0);
    ResidualBufT residuals;
    CPosRes::clearResiduals(&residuals);
    double dop[10] = {};
    // With a variance of 1 the 50 m error stands out clearly. The update counts one rejection and
    // sets bit 4 for it.
    update.measurementUpdate(obs, s, s.m_aSteps[0], &residuals, 1, 0, model, stations, &f, amb, ref, rov, 0, 1, dop);
    ASSERT_EQ(update.counters().ausRejected[0], 1);
    EXPECT_EQ(update.counters().aulRejected[0], 1u << 4);
    // Reset mode 2 acts on a single rejection: satellite 5 loses its slot while its neighbour and
    // the table as a whole stay usable.
    EXPECT_EQ(update.checkRejections(amb, 2, 0), POS_AMBIGUITIES_RESET);
    EXPECT_EQ(update.getRejection().cSat, 5);
    EXPECT_EQ(update.getRejection().lKind, 1);
    EXPECT_EQ(table.acSlot[0][4], POS::CAL::AMB_NO_SLOT);
    EXPECT_EQ(table.acSlot[0][3], 3);
    EXPECT_EQ(table.bUsable, 1);
    // Reset mode 1 ignores a single rejection.
    EXPECT_EQ(update.checkRejections(amb, 1, 0), 0);
}

} // namespace
