/*
 * Checks the helpers against results worked out by hand: velocity and bearing with their quality,
 * satellite counts and channel tables, channel order, local offsets and antenna height
 * conversions. Observations are put together from channel(), which packs signal and validity into
 * one flags word. The sorting test alone sets up state outside its own variables: it sets the
 * clock and fills the satellite store before the call.
 */
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

// The signal sits from bit 5 upwards and validity is bit 7, so a signal value above 3 would run
// into the validity bit.
POS_OBS_CHANNEL channel(uint8_t prn, uint8_t signal, bool valid)
{
    POS_OBS_CHANNEL c{};
    c.uiPrn = prn;
    c.flags = static_cast<uint32_t>(signal) << 5 | (valid ? 0x80u : 0u);
    c.sn = 45;
    c.unAvFlags = 0x10;
    return c;
}

} // namespace

TEST(PosUtilities, VelocityAndBearingQuality)
{
    POS_UTI_HOR_VERT_VELO_CQ out{};
    // With the leading factor 1, the square roots of 0.04 and 0.09 give the 0.2 and 0.3 expected
    // below. Without horizontal motion the bearing is undefined: it reads 0 and its quality is pi.
    const POS_PNT_ERR q{1.0f, 0.04f, 0.0f, 0.0f, 0.04f, 0.0f, 0.09f};
    POS_UTI_CalcVelBearingAndCQ(POS_VELOCITY{0.0f, 0.0f, 0.5f}, q, &out);
    EXPECT_EQ(out.bearing, 0.0f);
    EXPECT_FLOAT_EQ(out.bearing_cq, static_cast<float>(PI));
    EXPECT_FLOAT_EQ(out.vert, 0.5f);
    EXPECT_NEAR(out.vert_cq, 0.3f, 1e-6);
    POS_UTI_CalcVelBearingAndCQ(POS_VELOCITY{-3.0f, -4.0f, 0.0f}, q, &out);
    EXPECT_FLOAT_EQ(out.hor, 5.0f);
    // Two negative components give about 4.069 rad, so the bearing runs past pi instead of turning
    // negative.
    EXPECT_NEAR(out.bearing, PI + std::atan2(4.0, 3.0), 1e-6);
    EXPECT_NEAR(out.hor_cq, 0.2f, 1e-6);
    EXPECT_NEAR(out.bearing_cq, 0.2 / 5.0, 1e-6);
    // Unlimited, both figures would be 1000 * sqrt(4) = 2000; they stop at 999.99.
    const POS_PNT_ERR huge{1000.0f, 4.0f, 0.0f, 0.0f, 4.0f, 0.0f, 4.0f};
    POS_UTI_CalcVelBearingAndCQ(POS_VELOCITY{1.0f, 0.0f, 0.0f}, huge, &out);
    EXPECT_FLOAT_EQ(out.hor_cq, 999.99f);
    EXPECT_FLOAT_EQ(out.vert_cq, 999.99f);
}

TEST(PosUtilities, CountsAndTablesSkipInvalidChannels)
{
    POS_OBSERVATION o{};
    o.chan[0] = channel(5, POS_SIG_L1CA, true);
    o.chan[1] = channel(5, POS_SIG_L1P, true);
    o.chan[2] = channel(5, POS_SIG_L2, false);
    o.chan[3] = channel(6, POS_SIG_INVALID, true);
    o.chan[4] = channel(33, POS_SIG_L1CA, true);
    o.chan[5] = channel(8, POS_SIG_L2, true);
    o.chan[6] = channel(8, POS_SIG_L2, false); // later channel wins in the assignment
    POS_OBS_NUM_SATS counts{};
    POS_UTI_CalcObsNumSats(o, &counts);
    // PRN 5 and PRN 8 count. PRN 5 has two L1 signals but adds one to num_l1; PRN 6 has no usable
    // signal and 33 lies beyond the 32 table rows.
    EXPECT_EQ(counts.num_sats, 2);
    EXPECT_EQ(counts.num_l1, 1);
    EXPECT_EQ(counts.num_l2, 1);
    POS_OBS_CHAN_ASSIGN assign[32];
    POS_UTI_GetObsChanAssignment(o, assign);
    // Rows are indexed by PRN - 1. The assignment also takes invalid channels, and 0xFF marks a
    // signal without one.
    EXPECT_EQ(assign[4].chan[0], 0);
    EXPECT_EQ(assign[4].chan[1], 1);
    EXPECT_EQ(assign[7].chan[2], 6);
    EXPECT_EQ(assign[5].chan[0], 0xFF);
    POS_OBS_COSTAS_CN0 tracking[32];
    POS::UTI::trackingTable(o, tracking);
    // State 2 stands for a valid channel and 1 for one present but invalid, whose signal strength
    // is reported as 0 although the channel holds 45.
    EXPECT_EQ(tracking[4].state[0], 2);
    EXPECT_EQ(tracking[4].state[2], 1);
    EXPECT_EQ(tracking[4].cn0[0], 45);
    EXPECT_EQ(tracking[4].cn0[2], 0);
}

TEST(PosUtilities, SortChannelsKeepsHighestSatellites)
{
    BSS::TIM::GpsC(1316, 518400000u).makeToCurrentTime();
    POS::SAT::init();
    POS_SAT_ELEV_AZIMUTH table[32]{};
    for (int prn = 1; prn <= 6; ++prn) {
        table[prn - 1].valid = 1;
        // Elevation grows with the PRN, so PRN 6 must come first. L2 is entered ahead of C/A to
        // make the sort swap them.
        table[prn - 1].elev = static_cast<float>(0.1 * prn);
    }
    POS::SAT::setElevationTable(table);
    POS_OBSERVATION o{};
    int k = 0;
    for (int prn = 1; prn <= 6; ++prn) {
        o.chan[k++] = channel(static_cast<uint8_t>(prn), POS_SIG_L2, true);
        o.chan[k++] = channel(static_cast<uint8_t>(prn), POS_SIG_L1CA, true);
    }
    // A limit of 4 satellites keeps PRN 6 to 3 with two channels each, which fills slots 0 to 7
    // and leaves slot 8 empty.
    POS_UTI_SortChannels(4, 1, &o);
    const uint8_t expected[] = {6, 6, 5, 5, 4, 4, 3, 3};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(o.chan[i].uiPrn, expected[i]) << i;
    }
    EXPECT_EQ(POS_ChannelSignal(o.chan[0]), POS_SIG_L1CA); // C/A before L2
    EXPECT_EQ(o.chan[8].uiPrn, 0);
}

TEST(PosUtilities, OffsetsAcrossTheDateLine)
{
    const double rad = PI / 180.0;
    POS_PNT_HORZ_OFFSET offset{};
    float dh = 0.0f;
    POS_UTI_CalcOffsets(POS_COORDS{{0.0, 179.999 * rad, 10.0}}, POS_COORDS{{0.0, -179.999 * rad, 15.0}}, &offset, &dh);
    // The points are 0.002 degrees apart across the date line, about 222.6 m at the equator; an
    // unwrapped difference would be nearly a full circle.
    EXPECT_NEAR(offset.east, 222.6, 0.2);
    EXPECT_NEAR(offset.north, 0.0, 1e-6);
    EXPECT_EQ(dh, 5.0f);
}

TEST(PosUtilities, SlantHeightAndPointConversionsRoundTrip)
{
    POS_POINT p{};
    p.valid1 = POS_V1_ANT_HEIGHT | POS_V1_COORDS;
    p.ant_height_kind = 1;
    p.ant_height = 0.1f;
    p.ant_radius = 0.2f;
    double h = -1.0;
    EXPECT_EQ(POS::UTI::verticalAntennaHeight(p, &h), CPI::RC_NA); // radius not valid
    p.valid3 = POS_V3_ANT_RADIUS;
    ASSERT_EQ(POS::UTI::verticalAntennaHeight(p, &h), CPI::RC_OK);
    // A slant of 0.1 m is shorter than the 0.2 m radius, so no right triangle exists and the
    // height is 0 instead of the root of a negative number.
    EXPECT_EQ(h, 0.0);

    p.ant_height_kind = 0;
    p.ant_height = 1.5f;
    p.coords = POS_COORDS{{0.8, 0.14, 400.0}};
    POS_ANT_INFO antenna{};
    antenna.flags = POS_ANT_PCO_VALID;
    antenna.vert_offset = 0.05f;
    antenna.l1_pco_up = 0.07f;
    antenna.l1_pco_e = 0.002f;
    antenna.l1_pco_n = -0.001f;
    POS_POINT q = p;
    ASSERT_EQ(POS::UTI::convertPoint(&q, antenna, POS_PK_GROUND_MARK, POS_PK_L1_PHASE_CENTRE), CPI::RC_OK);
    EXPECT_NEAR(q.coords.c[2], 400.0 + 1.5 + 0.05 + 0.07, 1e-6);
    POS_POINT arp = q;
    ASSERT_EQ(POS::UTI::convertPoint(&arp, antenna, POS_PK_L1_PHASE_CENTRE, POS_PK_ARP), CPI::RC_OK);
    // Going back from 401.62 m takes off only the 0.07 m phase-centre offset; the 0.05 m vertical
    // offset stays in.
    EXPECT_NEAR(arp.coords.c[2], 401.55, 1e-6);
    ASSERT_EQ(POS::UTI::convertPoint(&q, antenna, POS_PK_L1_PHASE_CENTRE, POS_PK_GROUND_MARK), CPI::RC_OK);
    EXPECT_NEAR(q.coords.c[0], 0.8, 1e-12);
    EXPECT_NEAR(q.coords.c[1], 0.14, 1e-12);
    EXPECT_NEAR(q.coords.c[2], 400.0, 1e-6);
}
