/*
 * Exercises the reference station store through its free functions and checks result codes,
 * read-back values and the events sent to attached observers. The fixture initialises the rover
 * and reference stores before each test, so station generations count from 1 and the request slots
 * are empty. A test usually attaches a Recorder first, then feeds epochs, positions or corrections
 * and compares the recorded events with the calls made. Expected station ids follow from link id |
 * generation << 16, so the first station with link id 0x4001 reads back as 0x14001.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace CPI;

namespace {

// Keeps each event with its parameter in order of arrival. It must be attached before the calls
// under test, since it sees only what is told afterwards.
struct Recorder : BSS::TSK::ObserverC {
    explicit Recorder(BSS::TSK::SubjectC* subject) { attach(subject); }
    void update(unsigned short event, unsigned long param) override { events.push_back({event, param}); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

// Value-initialised apart from time and station, so no channel carries a satellite; enough for
// tests on ids, handles and times.
POS_OBSERVATION epoch(uint32_t station, uint32_t ms)
{
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(1316, ms);
    o.station_id = station;
    return o;
}

// Station 0759 of the test recordings, L1 phase centre, cartesian.
POS_REF_POINT cartesianPoint(uint32_t station, double dx = 0.0)
{
    // dx moves all three axes alike, which lets a test place a second point just inside or just
    // outside the position tolerance.
    POS_REF_POINT p{};
    p.station_id = static_cast<int32_t>(station);
    p.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
    p.point.valid1 = POS_V1_COORDS;
    p.point.coords = POS_COORDS{{-3978241.0 + dx, -3978241.0 + dx, 3.4e6 + dx}};
    return p;
}

// Adds up the sets handed over, not the calls: one call with two sets raises received by 2. The
// 1000 ms interval decides which epoch times get through.
struct CountingRequest : POS_REF_COutObsRequest {
    uint32_t GetOutRate() override { return 1000; }
    void NewOutObs(const POS_OBSERVATION*, uint8_t count) override { received += count; }
    int received = 0;
};

} // namespace

class ReferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store outlives a single test, so it is initialised afresh here; generations or
        // requests left over would break the ids and slots expected below. The empty antenna
        // contributes no offsets unless a test sets its own.
        POS::ROV::init();
        POS::REF::init();
        POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    }
};

// Each change of link id starts a new generation, even on return to an earlier station: 0x4001,
// 0x4002, 0x4001 become 0x14001, 0x24002, 0x34001.
TEST_F(ReferenceStoreTest, AlternatingStationsClearTheStoreAtEverySwitch)
{
    Recorder invalid(POS::REF::getInvalidRefSubject());
    Recorder param(POS::REF::getParamSubject());
    ASSERT_EQ(POS_REF_NewObservation(epoch(0x4001, 1000)), RC_OK);
    ASSERT_EQ(POS_REF_NewObservation(epoch(0x4002, 2000)), RC_OK);
    ASSERT_EQ(POS_REF_NewObservation(epoch(0x4001, 3000)), RC_OK);
    ASSERT_EQ(param.events.size(), 3u);
    EXPECT_EQ(param.events[0].second, 0x14001u);
    EXPECT_EQ(param.events[1].second, 0x24002u);
    EXPECT_EQ(param.events[2].second, 0x34001u);
    // Two events for three stations: the invalid subject names the id being dropped, and the first
    // station had no predecessor.
    ASSERT_EQ(invalid.events.size(), 2u);
    EXPECT_EQ(invalid.events[0].second, 0x14001u);
    EXPECT_EQ(invalid.events[1].second, 0x24002u);

    POS_REF_PARAMETERS parameters{};
    // A bare link id finds the current generation. A normalised id must match exactly, so the
    // retired 0x24002 gives RC_NA.
    EXPECT_EQ(POS_REF_GetParameters(0x4001, &parameters), RC_OK);
    EXPECT_EQ(parameters.station_id, 0x34001u);
    EXPECT_EQ(POS_REF_GetParameters(0x24002, &parameters), RC_NA);
    // The same link id again is the same station: no new generation.
    EXPECT_EQ(RC_OK, POS_REF_NewObservation(epoch(0x4001, 4000)));
    EXPECT_EQ(param.events.size(), 3u);
}

// Id 0 can't name an incoming station, so the storing calls answer RC_NOTOK. For the getters 0
// means the newest epoch or the current station, and they answer RC_NA because the refused calls
// left nothing behind.
TEST_F(ReferenceStoreTest, StationIdZeroIsRefusedEverywhere)
{
    POS_REF_PARAMETERS parameters{};
    POS_REF_VR_CORRECTION vr{};
    POS_OBSERVATION out{};
    EXPECT_EQ(POS_REF_NewObservation(epoch(0, 1000)), RC_NOTOK);
    EXPECT_EQ(POS_REF_NewPosition(cartesianPoint(0), nullptr, nullptr), RC_NOTOK);
    EXPECT_EQ(POS_REF_NewParameters(parameters), RC_NOTOK);
    EXPECT_EQ(POS_REF_NewVirtualRefStnCorr(vr), RC_NOTOK);
    EXPECT_EQ(POS_REF_GetObservation(0, &out), RC_NA);
    EXPECT_EQ(POS_REF_GetParameters(0, &parameters), RC_NA);
}

TEST_F(ReferenceStoreTest, EpochHandleLivesUntilSixFurtherEpochs)
{
    Recorder observations(POS::REF::getObservationSubject());
    EXPECT_EQ(RC_OK, POS_REF_NewObservation(epoch(0x6005, 1000)));
    // The observation subject passes the epoch's handle as the event number, not as the parameter.
    const uint16_t first = static_cast<uint16_t>(observations.events[0].first);
    POS_OBSERVATION out{};
    // The handle is read before each further epoch is stored. After five more epochs the ring
    // holds six and the first is still there; the sixth overwrites it, hence RC_NA after the loop.
    for (uint32_t i = 1; i <= 6; ++i) {
        ASSERT_EQ(POS_REF_GetObservation(first, &out), RC_OK) << i;
        EXPECT_EQ(out.time.getMilliseconds(), 1000u);
        EXPECT_EQ(RC_OK, POS_REF_NewObservation(epoch(0x6005, 1000 + 1000 * i)));
    }
    EXPECT_EQ(POS_REF_GetObservation(first, &out), RC_NA);
    ASSERT_EQ(POS_REF_GetObservation(0, &out), RC_OK);
    // The last pass stored 1000 + 1000 * 6 = 7000 ms.
    EXPECT_EQ(out.time.getMilliseconds(), 7000u);
    EXPECT_EQ(out.station_id, 0x16005u);
}

// Small jitter in a repeated position must not reach the observers. 0.00004 on each axis counts as
// unchanged, 0.001 as a new position.
TEST_F(ReferenceStoreTest, PositionWithinToleranceKeepsCoordinatesAndStaysSilent)
{
    Recorder coordinates(POS::REF::getCoordinatesSubject());
    Recorder position(POS::REF::getPositionSubject());
    ASSERT_EQ(POS_REF_NewPosition(cartesianPoint(0x2010), nullptr, nullptr), RC_OK);
    EXPECT_EQ(coordinates.events.size(), 1u);
    EXPECT_EQ(position.events.size(), 1u);
    ASSERT_EQ(POS_REF_NewPosition(cartesianPoint(0x2010, 0.00004), nullptr, nullptr), RC_OK);
    EXPECT_EQ(coordinates.events.size(), 1u);
    EXPECT_EQ(position.events.size(), 1u);
    POS_REF_POINT out{};
    ASSERT_EQ(POS_REF_GetPosition(0, POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN, &out), RC_OK);
    // The first coordinates stay, not the slightly moved ones, so a series of tiny steps is
    // measured against the stored point.
    EXPECT_DOUBLE_EQ(out.point.coords.c[0], -3978241.0);

    ASSERT_EQ(POS_REF_NewPosition(cartesianPoint(0x2010, 0.001), nullptr, nullptr), RC_OK);
    EXPECT_EQ(coordinates.events.size(), 2u);
    ASSERT_EQ(POS_REF_GetPosition(0x2010, POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN, &out), RC_OK);
    EXPECT_DOUBLE_EQ(out.point.coords.c[0], -3978240.999);
}

TEST_F(ReferenceStoreTest, GroundMarkWithHeightIsStoredAsPhaseCentreAndReturnsAsGiven)
{
    // The antenna is configured before the position arrives, because turning the ground mark into
    // a phase centre needs its offsets.
    POS_REF_PARAMETER_CFG cfg{};
    cfg.antenna.flags = POS_ANT_PCO_VALID;
    cfg.antenna.l1_pco_up = 0.1f;
    cfg.antenna.vert_offset = 0.05f;
    std::snprintf(cfg.antenna.szAntName, sizeof cfg.antenna.szAntName, "%s", "TEST ANT");
    ASSERT_EQ(POS_REF_SetParameterCfg(cfg), RC_OK);

    POS_REF_POINT ground{};
    ground.station_id = 0x4007;
    ground.coord_flags = POS_PK_GROUND_MARK;
    ground.point.valid1 = POS_V1_COORDS;
    ground.point.coords = POS_COORDS{{0.8, 0.1, 300.0}};
    const float height = 1.5f;
    ASSERT_EQ(POS_REF_NewPosition(ground, &height, nullptr), RC_OK);

    POS_REF_POINT out{};
    ASSERT_EQ(POS_REF_GetPosition(0, POS_PK_L1_PHASE_CENTRE, &out), RC_OK);
    // The stored height is 1.5 - 0.05 = 1.45, and the conversion adds the antenna's 0.05 back: 300
    // + 1.45 + 0.05 + 0.1 = 301.6.
    EXPECT_NEAR(out.point.coords.c[2], 300.0 + 1.5 + 0.1, 1e-6);
    // The height given for a ground mark reaches the antenna's reference, less its offset.
    EXPECT_NEAR(out.point.ant_height, 1.5 - 0.05, 1e-6);
    // Going back subtracts the same 1.6, so the ground mark returns as it was given.
    ASSERT_EQ(POS_REF_GetPosition(0, POS_PK_GROUND_MARK, &out), RC_OK);
    EXPECT_NEAR(out.point.coords.c[0], 0.8, 1e-12);
    EXPECT_NEAR(out.point.coords.c[2], 300.0, 1e-6);

    POS_COORDS l1{};
    uint32_t id = 0;
    ASSERT_EQ(POS::REF::getReferencePositionL1(0x4007, &l1, &id), RC_OK);
    EXPECT_EQ(id, 0x14007u);
    EXPECT_NEAR(l1.c[2], 301.6, 1e-6);
    // 0x4008 is not the current station; the outputs are still written, so a caller has to look at
    // the result code.
    EXPECT_EQ(POS::REF::getReferencePositionL1(0x4008, &l1, &id), RC_NA);
    EXPECT_EQ(id, 0x4008u);
    EXPECT_EQ(l1.c[2], 0.0);
}

TEST_F(ReferenceStoreTest, EqualVirtualReferenceCorrectionIsNotAnnouncedAgain)
{
    Recorder correction(POS::REF::getCorrectionSubject());
    POS_REF_VR_CORRECTION vr{};
    vr.station_id = 0x4003;
    vr.count = 1;
    vr.entry[0].prn = 7;
    ASSERT_EQ(POS_REF_NewVirtualRefStnCorr(vr), RC_OK);
    // The stored copy carries the normalised id, the incoming the link id.
    ASSERT_EQ(POS_REF_NewVirtualRefStnCorr(vr), RC_OK);
    POS_REF_VR_CORRECTION out{};
    ASSERT_EQ(POS::REF::getVirtualRefCorrection(0, &out), RC_OK);
    EXPECT_EQ(out.station_id, 0x14003u);
    // Both calls were announced: the comparison includes the station id, and the incoming 0x4003
    // differs from the stored 0x14003.
    EXPECT_EQ(correction.events.size(), 2u);
    // With the normalised id the correction equals the stored copy in full, and the count stays at
    // 2.
    vr.station_id = 0x14003;
    ASSERT_EQ(POS_REF_NewVirtualRefStnCorr(vr), RC_OK);
    EXPECT_EQ(correction.events.size(), 2u);
}

// Registered requests put the receiver into reference mode and make the rover static. Both flags
// drop again once the last request is gone.
TEST_F(ReferenceStoreTest, OutRequestsFillTenSlotsBlockTheOutPositionAndSetStatic)
{
    CountingRequest requests[11];
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(POS_REF_RegisterOutObsRequest(&requests[i]), RC_OK);
    }
    EXPECT_EQ(POS_REF_RegisterOutObsRequest(&requests[10]), RC_OVERFLOW);
    EXPECT_EQ(POS_REF_RegisterOutObsRequest(nullptr), RC_NOTOK);
    EXPECT_TRUE(POS_REF_GetRefModeFlag());
    EXPECT_TRUE(POS_ROV_GetStaticFlag());

    POS_REF_POINT point = cartesianPoint(0);
    // The antenna height is marked valid so that the refusal comes from the registered requests
    // and not from a missing height.
    point.point.valid1 |= POS_V1_ANT_HEIGHT;
    EXPECT_EQ(POS_REF_SetOutPosition(point), POS_RC_REF_OUT_BUSY);

    POS_OBSERVATION sets[2] = {epoch(0, 3000), epoch(0, 3000)};
    POS::REF::handOutObservations(0, sets, 2);
    // 3000 is a multiple of the 1000 ms interval, 3500 is not. sets[1] still holds 3000, so a
    // matching time in a later set is not enough to hand the epoch out.
    sets[0].time = BSS::TIM::GpsC(1316, 3500u);
    POS::REF::handOutObservations(0, sets, 2);
    // Only the first hand-out arrived, with its two sets.
    EXPECT_EQ(requests[0].received, 2);
    EXPECT_EQ(POS::REF::getOutRate(3), 1000u);

    // The requests are locals of this test and the store holds pointers to them, so all are
    // withdrawn before they go out of scope.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(POS_REF_UnregisterOutObsRequest(&requests[i]), RC_OK);
    }
    EXPECT_EQ(POS_REF_UnregisterOutObsRequest(&requests[10]), RC_NA);
    EXPECT_EQ(POS::REF::getOutRate(3), 0u);
    EXPECT_FALSE(POS_REF_GetRefModeFlag());
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
}

// The out-request subject tells every registration and update with the
// request's slot, and every withdrawal; a refused call tells nothing, and a
// new registration takes the first free slot.
TEST_F(ReferenceStoreTest, OutRequestsAreToldWithTheirSlots)
{
    using POS::REF::OUT_REQUEST_ASKED;
    using POS::REF::OUT_REQUEST_WITHDRAWN;
    Recorder told(POS::REF::getOutRequestSubject());
    CountingRequest first;
    CountingRequest second;
    CountingRequest third;
    ASSERT_EQ(POS_REF_RegisterOutObsRequest(&first), RC_OK);
    ASSERT_EQ(POS_REF_RegisterOutObsRequest(&second), RC_OK);
    ASSERT_EQ(POS_REF_UpdateOutObsRequest(&second), RC_OK);
    // third was never registered, so the update is refused and adds no event.
    EXPECT_EQ(POS_REF_UpdateOutObsRequest(&third), RC_NA);
    ASSERT_EQ(POS_REF_UnregisterOutObsRequest(&first), RC_OK);
    EXPECT_EQ(POS_REF_UnregisterOutObsRequest(&first), RC_NA);
    // first has left slot 0 free, so third goes there although slot 1 is still taken.
    ASSERT_EQ(POS_REF_RegisterOutObsRequest(&third), RC_OK);
    ASSERT_EQ(POS_REF_UnregisterOutObsRequest(&second), RC_OK);
    ASSERT_EQ(POS_REF_UnregisterOutObsRequest(&third), RC_OK);
    // Nine calls, two of them refused, leave seven events. Slot 0 appears for first and later for
    // third, so a slot number identifies a request only until its withdrawal.
    const std::vector<std::pair<unsigned short, unsigned long>> expected = {
        {OUT_REQUEST_ASKED, 0}, {OUT_REQUEST_ASKED, 1},     {OUT_REQUEST_ASKED, 1},     {OUT_REQUEST_WITHDRAWN, 0},
        {OUT_REQUEST_ASKED, 0}, {OUT_REQUEST_WITHDRAWN, 1}, {OUT_REQUEST_WITHDRAWN, 0},
    };
    EXPECT_EQ(told.events, expected);
    EXPECT_FALSE(POS_ROV_GetStaticFlag());
}

TEST_F(ReferenceStoreTest, OutPositionNeedsAnAntennaHeight)
{
    POS_REF_POINT point = cartesianPoint(0);
    point.coord_flags = POS_PK_GROUND_MARK;
    point.point.coords = POS_COORDS{{0.8, 0.1, 300.0}};
    // The coordinates are valid, but without POS_V1_ANT_HEIGHT the outgoing position is refused.
    EXPECT_EQ(POS_REF_SetOutPosition(point), RC_NOTOK);
    point.point.valid1 |= POS_V1_ANT_HEIGHT;
    point.point.ant_height = 2.0f;
    ASSERT_EQ(POS_REF_SetOutPosition(point), RC_OK);
    POS_REF_POINT out{};
    float height = 0.0f;
    ASSERT_EQ(POS_REF_GetOutPosition(POS_PK_ARP, &out, &height, nullptr), RC_OK);
    // 300 + 2.0 = 302; the empty antenna from SetUp adds nothing.
    EXPECT_NEAR(out.point.coords.c[2], 302.0, 1e-6);
    EXPECT_FLOAT_EQ(height, 2.0f);
    ASSERT_EQ(POS_REF_GetOutPosition(POS_PK_GROUND_MARK, &out, &height, nullptr), RC_OK);
    // The returned height belongs to the point kind asked for: 2.0 with POS_PK_ARP, 0 with the
    // ground mark.
    EXPECT_FLOAT_EQ(height, 0.0f);
}

TEST_F(ReferenceStoreTest, AStationNameShorterThanTheFieldIsReadUpToItsEnd)
{
    ASSERT_EQ(POS_REF_NewPosition(cartesianPoint(759), nullptr, nullptr), RC_OK);
    POS_REF_POINT out{};
    ASSERT_EQ(POS_REF_GetPosition(0, POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN, &out), RC_OK);
    // POS_REF_SetDbInfo takes the normalised id, so it is read back from the store: 759 is 0x2F7
    // and becomes 0x102F7.
    const auto station = static_cast<uint32_t>(out.station_id);
    // Exactly as long as the name: a read past its end is caught.
    const std::u16string text = u"BASE";
    auto name = std::make_unique<char16_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), name.get());
    name[text.size()] = u'\0';
    ASSERT_EQ(POS_REF_SetDbInfo(station, 42, name.get()), RC_OK);
    ASSERT_EQ(POS_REF_GetPosition(station, POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN, &out), RC_OK);
    EXPECT_EQ(out.point.db_id, 42u);
    EXPECT_EQ(std::u16string(out.point.name, text.size()), text);
    // The rest of the field must be zero, so nothing from beyond the terminator or from an earlier
    // name shows up.
    for (std::size_t i = text.size(); i < std::size(out.point.name); ++i) {
        EXPECT_EQ(out.point.name[i], u'\0') << "character " << i;
    }
}
