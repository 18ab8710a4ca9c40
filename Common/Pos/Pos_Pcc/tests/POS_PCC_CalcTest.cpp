// Epoch calculation: solutions into points (DOP test, kinds, static
// refusal), the elevation table handed to the satellite store, and the
// common epoch rate of the position and output requests.
#include "Pos/Pos_Pcc/tests/PccTestSupport.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace CPI;
using POS::CTL::ObsFrameT;
using POS::CTL::StationObsT;

// Exactly six days into the week, 518400000 ms, and a full second, so it passes the modulo test
// for feeding the solver.
constexpr double kTow = 518400.0;

// Gives each test its own set of calculation objects and a rover epoch with seven satellites at
// kTow. Solutions are made by hand and passed directly to buildPosition, so no engine computation
// is involved in the point tests.
class CalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Real-time input and RTK are both off, which replaces whatever an earlier test has set in
        // the shared store.
        POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{0, 0});
        m_objects.cfg->configureAll();
        m_station.week = 1316;
        m_station.tow = kTow;
        m_station.num_sats = 7;
    }

    // A float phase solution at the epoch with the given DOPs.
    static CompInfoRecT solution(int16_t status, float dop)
    {
        CompInfoRecT r;
        initCompInfoRec(&r);
        r.lQuality = OBS_PHASE;
        r.sStatus = status;
        r.dTime = kTow;
        r.dSigma0 = 1.0;
        // Indices 0, 2 and 5 are the diagonal of a packed 3 by 3 covariance. A variance of 0.01 is
        // 0.1 m per axis, hence 0.14 m over two axes and 0.17 m over three.
        r.adCov[0] = r.adCov[2] = r.adCov[5] = 0.01;
        r.adLocal[0] = 47.0;
        r.adLocal[1] = 8.0;
        r.adLocal[2] = 500.0;
        // All DOP values are equal, so a refusal cannot be blamed on one particular component.
        for (float& d : r.afDop) {
            d = dop;
        }
        return r;
    }

    long build(const CompInfoRecT& s, PosFailureT* failure, POS_POINT* p)
    {
        // The second solution is an initialised record without values, so the outcome depends on s
        // alone.
        CompInfoRecT none;
        initCompInfoRec(&none);
        return m_objects.calc->buildPosition(&m_station, &m_frame, 1, s, none, failure, p);
    }

    PccTest::CalcObjects m_objects;
    StationObsT m_station{};
    ObsFrameT m_frame{};
};

TEST_F(CalcTest, HeightConstrainedSolutionsPassOnlyHorizontalAndTimeDopTests)
{
    // The flag tells whether a height-aided solution passes under that kind of limit; it does for
    // kinds 3 and 5. An unconstrained solution with DOP 2.0 against the limit 5.0 passes under
    // each kind.
    struct Case {
        uint8_t kind;
        bool constrainedPasses;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, false}, {5, true}};
    for (const Case& c : cases) {
        m_objects.calc->setDopLimit(c.kind, 5.0f);
        POS_POINT p;
        PosFailureT failure{};
        EXPECT_EQ(build(solution(0, 2.0f), &failure, &p), RC_OK) << int(c.kind);
        EXPECT_EQ(build(solution(POS_HEIGHT_AIDED, 2.0f), &failure, &p), c.constrainedPasses ? RC_OK : RC_NA)
            << int(c.kind);
        if (!c.constrainedPasses) {
            // A refusal reports reason 5 together with the kind of the limit that caused it.
            EXPECT_EQ(failure.cReason, 5);
            EXPECT_EQ(failure.lValue1, c.kind);
        }
        // Above the limit, or not computed (0), fails in every kind.
        EXPECT_EQ(build(solution(0, 6.0f), &failure, &p), RC_NA);
        EXPECT_EQ(build(solution(0, 0.0f), &failure, &p), RC_NA);
    }
    POS_POINT p;
    // The limit of the last case, kind 5, is still set, so the height-aided solution passes. A
    // null failure pointer is accepted.
    ASSERT_EQ(build(solution(POS_HEIGHT_AIDED, 2.0f), nullptr, &p), RC_OK);
    EXPECT_TRUE(p.status & 0x1000);
    EXPECT_EQ(p.status & 0x0C00, 0x0C00);
}

TEST_F(CalcTest, DopLimitSubjectNotifiedOncePerRunOfRejections)
{
    PccTest::Recorder dop(POS::CTL::getDopLimitSubject());
    m_objects.calc->setDopLimit(2, 4.0f);
    POS_POINT p;
    // Five solutions with DOP 9.0 against the limit 4.0 form one run of refusals and raise a
    // single event.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(build(solution(0, 9.0f), nullptr, &p), RC_NA);
    }
    EXPECT_EQ(dop.events.size(), 1u);
    // An accepted solution ends the run, so the next refusal notifies again and the count becomes
    // 2.
    EXPECT_EQ(build(solution(0, 3.0f), nullptr, &p), RC_OK);
    EXPECT_EQ(build(solution(0, 9.0f), nullptr, &p), RC_NA);
    EXPECT_EQ(dop.events.size(), 2u);
}

TEST_F(CalcTest, PointKindsCoordinatesAndQuality)
{
    POS_POINT p;
    CompInfoRecT s = solution(0, 1.5f);
    ASSERT_EQ(build(s, nullptr, &p), RC_OK);
    EXPECT_EQ(p.solution, 8); // 0.14 m horizontal, 0.17 m spatial
    // The solution gives degrees while the point holds radians, hence the factor pi/180.
    EXPECT_NEAR(p.coords.c[0], 47.0 * 0.017453292519943295, 1e-12);
    // The DOP is stored in tenths: 1.5 becomes 15.
    EXPECT_EQ(p.hdop, 15);
    EXPECT_EQ(p.valid1 & (0x02 | POS_V1_COORDS | POS_V1_QUALITY | 0x80), 0x02 | POS_V1_COORDS | POS_V1_QUALITY | 0x80);
    EXPECT_FLOAT_EQ(p.quality.q22, 0.01f);
    EXPECT_EQ(p.epoch_time.getMilliseconds(), 518400000u);
    // Variances of 0.1 and 0.01 add up to 0.11, whose root is 0.33. Only the covariance differs
    // from the first solution, so it alone turns kind 8 into kind 4.
    s.adCov[0] = 0.1; // 0.33 m horizontal: float
    ASSERT_EQ(build(s, nullptr, &p), RC_OK);
    EXPECT_EQ(p.solution, 4);
    s.lQuality = OBS_CODE;
    ASSERT_EQ(build(s, nullptr, &p), RC_OK);
    EXPECT_EQ(p.solution, 2);
    s.lQuality = 0;
    // A solution without a quality yields no point at all.
    EXPECT_EQ(build(s, nullptr, &p), RC_NA);

    // Static: the static start becomes the point's epoch.
    m_frame.status = 0x01;
    // The static start is given as week and millisecond of week. It lies 60 s before the epoch,
    // 518400000 - 518340000, which is the occupation time expected below.
    m_frame.aux_time[0] = 1316;
    m_frame.aux_time[1] = 518340000;
    ASSERT_EQ(build(solution(0, 1.5f), nullptr, &p), RC_OK);
    EXPECT_EQ(p.epoch_time.getMilliseconds(), 518340000u);
    EXPECT_EQ(p.occupation_time.getMilliseconds(), 60000u);
    EXPECT_EQ(p.static_flag, 1);
    EXPECT_EQ(p.static_count, 1u);
}

TEST_F(CalcTest, PositionManipulationOnlyWhenSet)
{
    POS_POINT plain, shifted;
    ASSERT_EQ(build(solution(0, 1.5f), nullptr, &plain), RC_OK);
    // The setting is global, so the test first makes sure that the plain point was built without
    // it.
    ASSERT_EQ(POS::CTL::getPosManipulation(), 0);
    POS_CTL_DbgSetPosManipulation(0x04);
    ASSERT_EQ(build(solution(0, 1.5f), nullptr, &shifted), RC_OK);
    // Switched off again before the results are compared, so a failed comparison does not leave it
    // set for other tests.
    POS_CTL_DbgSetPosManipulation(0);
    // Value 0x04 mirrors the latitude: its sign changes while the longitude stays the same.
    EXPECT_EQ(shifted.coords.c[0], -plain.coords.c[0]);
    EXPECT_EQ(shifted.coords.c[1], plain.coords.c[1]);
}

// Follows the common rate through a sequence of requests. A rate of 0 means no request and does
// not count, and with 5000 and 1000 both asked for the result is 1000.
TEST_F(CalcTest, CommonEpochRateOfPositionAndOutputRequests)
{
    POS_PCC_CCalc& calc = *m_objects.calc;
    BSS::TIM::RateC& rate = calc.obsSync().epochRate();
    calc.setPositionRate(0);
    EXPECT_EQ(rate.getRate(), 0u);
    calc.setOutObsRate(3, 5000);
    EXPECT_EQ(rate.getRate(), 5000u);
    calc.setPositionRate(1000);
    EXPECT_EQ(rate.getRate(), 1000u);
    // If the slot were accepted, its 200 ms would become the common rate; the unchanged 1000 shows
    // that it was ignored.
    calc.setOutObsRate(12, 200); // no such slot
    EXPECT_EQ(rate.getRate(), 1000u);
    calc.setOutObsRate(3, 0);
    // With the slot cleared as well, no request is left and the rate returns to 0.
    calc.setPositionRate(0);
    EXPECT_EQ(rate.getRate(), 0u);
}

TEST_F(CalcTest, UsedSatelliteJustBelowTheMaskKeepsAnElevationAboveIt)
{
    double mask = 0.0;
    ASSERT_EQ(POS_SAT_GetMinSatElev(&mask), RC_OK);
    // The mask is stored in radians, but the engine's elevation table is in degrees.
    const double maskDeg = mask * 57.29577951308232;
    // The last position used PRN 5 and PRN 9.
    POS_POINT last{};
    last.valid3 = 0x04;
    // PRN n is bit n - 1, so PRN 5 is bit 4 and PRN 9 is bit 8.
    last.sats_mask_l1 = (1u << 4) | (1u << 8);
    // Delivering the point makes it the last position, from which the used satellites are taken.
    POS::CTL::deliverPeriodic(last);

    ElevAzTableT table{};
    table.dMergeTime = kTow;
    // The table is indexed by PRN. PRN 5 and 17 lie 0.3 degrees below the mask and PRN 9 lies 0.6
    // below, so the case differs once by use and once by distance.
    const double elevations[33] = {0, 0, 0, 0, 0, maskDeg - 0.3, 0, 0, 0, maskDeg - 0.6, 0, 0, 0, 0, 0, 0, 0,
                                   maskDeg - 0.3};
    for (int prn : {5, 9, 17}) {
        ElevAzEntryT& e = table.aEntry[prn];
        e.cSat = static_cast<uint8_t>(prn);
        e.lInUse = 1;
        e.lValid = 1;
        e.dElevation = elevations[prn];
        e.dAzimuth = 90.0;
    }
    getMainEngine()->tools.mergeStation(0, table);
    static POS::ORB::OrbitDataT noOrbits{};
    m_objects.calc->updateSatelliteInfo(1316, kTow, noOrbits);

    // The output is indexed by PRN - 1: PRN 5, 9 and 17 are found at 4, 8 and 16.
    POS_SAT_ELEV_AZIMUTH out[32];
    ASSERT_EQ(POS_SAT_GetElevAzimuth(out), RC_OK);
    ASSERT_EQ(out[4].valid, 1u);
    EXPECT_NEAR(out[4].elev, mask + 0.00001, 1e-6);               // used, 0.3 deg below: kept
    EXPECT_NEAR(out[8].elev, (maskDeg - 0.6) / 57.29577951308232, 1e-6); // used, 0.6 deg below
    EXPECT_NEAR(out[16].elev, (maskDeg - 0.3) / 57.29577951308232, 1e-6); // not used
    // 90 degrees come out as pi/2, which shows that the azimuth is converted to radians too.
    EXPECT_NEAR(out[4].azim, 1.5707963, 1e-6);
}

TEST_F(CalcTest, UnusableRoverEpochFailsThePeriodicRequestAndExpiresPassedMarks)
{
    // Records each failure with its times, so that the test can check what the requester is told
    // and not merely that it was told.
    struct Periodic : POS_CTL_CPeriodicPosRequest {
        unsigned long GetRate() override { return 1000; }
        void NewPos(const POS_POINT&) override { ++delivered; }
        void CalcFailed(BSS::TIM::GpsC start, BSS::TIM::GpsC duration, bool inStatic) override
        {
            failures.push_back({start.getMilliseconds(), duration.getMilliseconds(), inStatic});
        }
        struct Failure {
            uint32_t start, duration;
            bool inStatic;
        };
        std::vector<Failure> failures;
        int delivered = 0;
    } periodic;
    struct Mark : POS_CTL_CInterpolPosRequest {
        // One second before the epoch, so the mark has already passed when the epoch is processed.
        double GetReqTime() override { return kTow - 1.0; }
        void NewInterpolPos(const POS_POINT&, double) override {}
        void InterpolFailed() override { failed = true; }
        bool failed = false;
    } mark;
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&periodic), RC_OK);
    // The recorder has to exist before the mark is registered, because the handle is taken from
    // the notification.
    PccTest::Recorder registered(POS::CTL::getInterpolRequestSubject());
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&mark), RC_OK);
    const auto handle = static_cast<uint16_t>(registered.events.at(0).first);
    // No controller is running in this test, so the request is passed to the engine by hand, as
    // onInterpolationRequest would do.
    ASSERT_EQ(getMainEngine()->tools.addRequest(0, handle, kTow - 1.0), 0);

    // Static since a minute before the epoch, and no satellites.
    StationObsT empty = m_station;
    // Without satellites synchroniseRover returns POS_RC_PCC_OBS_INVALID, the code expected from
    // processEpoch.
    empty.num_sats = 0;
    ObsFrameT frame{};
    frame.status = 0x01;
    frame.aux_time[0] = 1316;
    frame.aux_time[1] = 518340000;
    EXPECT_EQ(m_objects.calc->processEpoch(1, empty, frame), POS_RC_PCC_OBS_INVALID);
    // An expired mark has left the engine already.
    (void)POS_CTL_UnregisterPosRequest(&mark);
    // Both requests are local objects and are withdrawn before the checks, so the store keeps no
    // pointer to them.
    EXPECT_EQ(RC_OK, POS_CTL_UnregisterPosRequest(&periodic));
    EXPECT_TRUE(mark.failed);
    ASSERT_EQ(periodic.failures.size(), 1u);
    // For a static epoch the failure covers the time since the static start: it begins at
    // 518340000 ms and lasts 60000 ms.
    EXPECT_EQ(periodic.failures[0].start, 518340000u);
    EXPECT_EQ(periodic.failures[0].duration, 60000u);
    EXPECT_FALSE(periodic.failures[0].inStatic);
    EXPECT_EQ(periodic.delivered, 0);
}

TEST_F(CalcTest, EpochGivenToTheAmbiguitySolverIsHandedOverOnceTheStepIsDone)
{
    // Real-time input with RTK: full-second epochs go to the solver.
    ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{1, 1}), RC_OK);
    m_objects.cfg->configureAll();
    // Set by hand, because the flag is otherwise derived from the real-time configuration by the
    // controller.
    m_objects.ambCheckActive = true;
    std::vector<std::string> events;
    // The hooks replace the solver and only note the order of the calls, which is what this test
    // is about.
    POS::PCC::calcObjects().storeEpoch = [&events](uint8_t stream, const StationObsT&, const ObsFrameT&) {
        events.push_back(stream == 1 ? "rover stored" : "reference stored");
    };
    POS::PCC::calcObjects().handOverEpoch = [&events] { events.push_back("handed over"); };
    struct Periodic : POS_CTL_CPeriodicPosRequest {
        explicit Periodic(std::vector<std::string>& e) : events(e) {}
        unsigned long GetRate() override { return 1000; }
        void NewPos(const POS_POINT&) override { events.push_back("answered"); }
        // A delivered point and a failure are noted alike, since it matters only that the request
        // was answered before the hand-over.
        void CalcFailed(BSS::TIM::GpsC, BSS::TIM::GpsC, bool) override { events.push_back("answered"); }
        std::vector<std::string>& events;
    } periodic(events);
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&periodic), RC_OK);
    // One epoch per second, so the epoch at kTow is due for computation.
    m_objects.calc->setPositionRate(1000);

    StationObsT rover = m_station;
    rover.avail_flg = POS::CTL::SO_AVAIL_REFERENCE;
    // Computed at once (no reference yet to wait for) and given to the
    // solver: handed over after the periodic request had its answer.
    EXPECT_EQ(m_objects.calc->processEpoch(1, rover, ObsFrameT{}), RC_OK);
    EXPECT_EQ(events, (std::vector<std::string>{"rover stored", "answered", "handed over"}));
    // A refused epoch ends its step too.
    events.clear();
    StationObsT reference = rover;
    // One satellite fewer than the four required. The reference flag is copied from the rover
    // epoch, so the satellite count is what causes the refusal.
    reference.num_sats = 3;
    ObsFrameT frame{};
    frame.station_id = 0x4001;
    EXPECT_EQ(m_objects.calc->processEpoch(2, reference, frame), POS_RC_PCC_OBS_INVALID);
    // Nothing is stored and nothing is answered, yet the hand-over still takes place.
    EXPECT_EQ(events, (std::vector<std::string>{"handed over"}));
    EXPECT_EQ(RC_OK, POS_CTL_UnregisterPosRequest(&periodic));
}

} // namespace
