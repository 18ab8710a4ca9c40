/*
 * Checks the conversion of receiver epochs into station records and back, on recorded data and on
 * small hand-made epochs. The slot state remembers between epochs which record a satellite
 * occupies, so it is initialised once and then passed to successive conversions. The frame filled
 * by the forward conversion is handed to the backward one together with the station record. A last
 * test covers time differences over the end of the week.
 */
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <filesystem>

using namespace POS::CTL;

namespace {

// Packs the signal kind into bits 5 and 6, so kind 2 adds 0x40. A kind above 3 would run into the
// 0x80 bit. The phase is the range divided by a wavelength of 0.19 m, which keeps the two
// consistent.
POS_OBS_CHANNEL channel(uint8_t prn, uint8_t kind, double range)
{
    POS_OBS_CHANNEL c{};
    c.uiPrn = prn;
    c.flags = 0x80u | static_cast<uint32_t>(kind) << 5 | 0x01u;
    c.range = range;
    c.phase = range / 0.19;
    c.unAvFlags = 0x03;
    return c;
}

} // namespace

TEST(StationObs, RealEpochsConvertAndComeBackUnchanged)
{
    TS_REQUIRE_DATA("gnss/30400920.05o");
    const std::string path = TestSupport::dataPath("gnss/30400920.05o").string();
    const PosTest::RinexObsFile file = PosTest::readRinexObs(path, 0, 5);
    ASSERT_EQ(file.epochs.size(), 5u);
    SlotStateT state;
    // Initialised outside the loop on purpose: a fresh state per epoch would lose the record
    // assignments that the loop checks.
    initSlotState(&state);
    // Indexed by satellite number, 1 to 32. It holds the record index plus one, so that zero can
    // mean not seen yet.
    int8_t previousRecords[33] = {};
    for (const POS_OBSERVATION& o : file.epochs) {
        StationObsT s;
        ObsFrameT frame;
        ASSERT_EQ(observationToStation(&state, o, false, &s, &frame), CPI::RC_OK);
        EXPECT_EQ(s.week, 1316);
        EXPECT_DOUBLE_EQ(s.tow, o.time.getMilliseconds() * 0.001);
        EXPECT_EQ(s.avail_flg, SO_AVAIL_ALWAYS | SO_AVAIL_NOT_SMOOTHED | SO_AVAIL_NOT_PRODUCER);
        int sats = 0;
        for (int r = 0; r < POS_STA_OBS_SATS; ++r) {
            const StationObsSatT& sat = s.sat[r];
            if (sat.prn == 0) {
                continue;
            }
            ++sats;
            // The first epoch places satellites in channel order; later ones keep their records.
            if (previousRecords[sat.prn] != 0) {
                EXPECT_EQ(previousRecords[sat.prn], r + 1) << int(sat.prn);
            }
            previousRecords[sat.prn] = static_cast<int8_t>(r + 1);
            // The first slot carries C/A code and the second P code in this recording.
            EXPECT_NE(sat.flags[0] & SO_SLOT_CODE, 0u);
            EXPECT_EQ(sat.flags[0] & SO_SLOT_P_CODE, 0u);
            EXPECT_EQ(sat.flags[1] & SO_SLOT_P_CODE, SO_SLOT_P_CODE);
        }
        EXPECT_EQ(sats, s.num_sats);
        const uint8_t selector = 0;
        POS_OBSERVATION back{};
        ASSERT_EQ(stationToObservations(&s, frame, &selector, 1, &back), CPI::RC_OK);
        EXPECT_EQ(back.time, o.time);
        // The recording supplies no clock offset, and it has to come back as not available rather
        // than as zero.
        EXPECT_EQ(back.clk_offs, POS_CLK_OFFS_NA);
        // Compared channel by channel and without tolerance: the trip through satellite records
        // must restore the channel order, the empty channels and the exact doubles.
        for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
            const POS_OBS_CHANNEL& a = o.chan[i];
            const POS_OBS_CHANNEL& b = back.chan[i];
            EXPECT_EQ(a.uiPrn, b.uiPrn) << i;
            EXPECT_EQ(a.flags, b.flags) << i;
            EXPECT_EQ(a.range, b.range) << i;
            EXPECT_EQ(a.phase, b.phase) << i;
            EXPECT_EQ(a.unAvFlags, b.unAvFlags) << i;
            EXPECT_EQ(a.cont, b.cont) << i;
        }
    }
}

TEST(StationObs, SlotsOfSignalsAndReturningSatellites)
{
    SlotStateT state;
    initSlotState(&state);
    POS_OBSERVATION o{};
    // With the third argument true the time is rounded to 50 ms: 100024 ms becomes 100.0 s, while
    // 100025 ms further down becomes 100.05 s.
    o.time = POS_GPS_TIME(1316, 100024u);
    o.chan[0] = channel(7, POS_SIG_L1P, 1.0);
    o.chan[1] = channel(7, POS_SIG_L1CA, 2.0);
    // An L2 signal goes to slot 1 even when the satellite has no L1 signal.
    o.chan[2] = channel(9, POS_SIG_L2, 3.0);
    o.chan[3] = channel(0, POS_SIG_L1CA, 4.0); // no satellite
    StationObsT s;
    ObsFrameT frame;
    observationToStation(&state, o, true, &s, &frame);
    EXPECT_DOUBLE_EQ(s.tow, 100.0);
    EXPECT_EQ(s.num_sats, 2);
    EXPECT_EQ(s.sat[0].prn, 7);
    EXPECT_EQ(s.sat[0].range[0], 2.0); // C/A in slot 0, P moved to slot 2
    EXPECT_EQ(s.sat[0].range[2], 1.0);
    EXPECT_EQ(s.sat[1].prn, 9);
    EXPECT_EQ(s.sat[1].range[1], 3.0);

    // 7 vanishes for an epoch, 11 arrives and takes the lowest free record.
    o.time = POS_GPS_TIME(1316, 100025u);
    // Channel 2 still holds satellite 9, which keeps record 1, while 11 moves into record 0 left
    // by 7.
    o.chan[0] = channel(11, POS_SIG_L1CA, 5.0);
    o.chan[1] = POS_OBS_CHANNEL{};
    observationToStation(&state, o, true, &s, &frame);
    EXPECT_DOUBLE_EQ(s.tow, 100.05);
    EXPECT_EQ(s.sat[0].prn, 11);
    EXPECT_EQ(s.sat[1].prn, 9);
    // Satellite 7 gets no claim on its old record, since 11 now holds it. The next free one is
    // record 2.
    o.chan[1] = channel(7, POS_SIG_L1CA, 6.0);
    observationToStation(&state, o, false, &s, &frame);
    EXPECT_EQ(s.sat[2].prn, 7);

    // An epoch without usable channels.
    POS_OBSERVATION empty{};
    // The clock offset is flagged as available even though the epoch has no satellites.
    empty.clk_offs = 0.25;
    observationToStation(&state, empty, false, &s, &frame);
    EXPECT_EQ(s.num_sats, 0);
    EXPECT_EQ(s.sat[0].prn, 0);
    EXPECT_EQ(s.avail_flg & SO_AVAIL_CLOCK, SO_AVAIL_CLOCK);
}

TEST(StationObs, SelectorOneReturnsOnlySelectedSlots)
{
    SlotStateT state;
    initSlotState(&state);
    POS_OBSERVATION o{};
    o.status2 = 1;
    o.chan[0] = channel(3, POS_SIG_L1CA, 1.0);
    StationObsT s[2];
    ObsFrameT frame;
    observationToStation(&state, o, false, &s[0], &frame);
    s[1] = s[0];
    // The two stations differ in this one bit, so the different results below follow from it.
    s[1].sat[0].flags[0] &= ~SO_SLOT_SELECTED;
    const uint8_t selectors[2] = {1, 1};
    POS_OBSERVATION back[2];
    stationToObservations(s, frame, selectors, 2, back);
    // The selected slot comes back with 0x80 set. Without the selection that bit is missing, and
    // 0x08 is clear in both cases.
    EXPECT_EQ(back[0].chan[0].flags & 0x88u, 0x80u);
    EXPECT_EQ(back[0].status2 & 1, 1);
    EXPECT_EQ(back[1].chan[0].flags & 0x88u, 0u);
}

TEST(StationObs, EpochTimeDifferenceAcrossTheWeek)
{
    StationObsT a{}, b{};
    a.week = 1317;
    a.tow = 10.0;
    b.week = 1316;
    b.tow = 604790.0;
    // One week is 604800 s, so 604800 + 10 - 604790 = 20. The sign is that of the first argument
    // minus the second.
    EXPECT_DOUBLE_EQ(epochTimeDifference(a, b), 20.0);
    EXPECT_DOUBLE_EQ(epochTimeDifference(b, a), -20.0);
}
