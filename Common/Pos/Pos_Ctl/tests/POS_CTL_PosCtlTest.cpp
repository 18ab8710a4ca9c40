/*
 * Checks the position control module's configuration, antenna data, coordinate conversion,
 * initialisation state and history, then the broadcast ionosphere model. The control module keeps
 * its state behind free functions, so the fixture resets it with initControl before each of its
 * tests. Recorders attach to the module's subjects and keep the event pairs in order, which lets a
 * test count notifications as well as read them. The ionosphere test has no fixture, because it
 * works on an object of its own.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CIonosphere.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace CPI;

namespace {

// Attaching happens in the constructor, so a recorder counts from the point where the test creates
// it and misses earlier notifications.
struct PosCtlRecorder : BSS::TSK::ObserverC {
    explicit PosCtlRecorder(BSS::TSK::SubjectC* subject) { attach(subject); }
    void update(unsigned short event, unsigned long param) override { events.push_back({event, param}); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

constexpr double DEG = 3.141592653589793 / 180.0;

} // namespace

class PosCtlTest : public ::testing::Test {
protected:
    void SetUp() override { POS::CTL::initControl(); }
};

// A notification means a real change: of the two identical accepted calls, the first notifies and
// the second returns RC_OK silently.
TEST_F(PosCtlTest, ConfigIsValidatedAndNotifiedOnChangeOnly)
{
    PosCtlRecorder recorder(POS::CTL::getConfigSubject());
    POS_CTL_CONFIG c{};
    POS_CTL_GetConfig(&c);
    EXPECT_EQ(c.param_mode, 2);
    EXPECT_EQ(c.param_value, 20.0f);
    c.pos_mode = 3;
    // Position mode 3 needs a parameter: 0 is refused, 4 is accepted.
    c.pos_param = 0.0f;
    EXPECT_EQ(POS_CTL_SetConfig(c), RC_NA);
    c.pos_param = 4.0f;
    EXPECT_EQ(POS_CTL_SetConfig(c), RC_OK);
    EXPECT_EQ(POS_CTL_SetConfig(c), RC_OK);
    EXPECT_EQ(recorder.events.size(), 1u);
    c.param_mode = 6;
    EXPECT_EQ(POS_CTL_SetConfig(c), RC_NA);
    // The valid param_mode is put back first, so that the next refusal can come from pos_mode
    // alone.
    c.param_mode = 2;
    c.pos_mode = 6;
    EXPECT_EQ(POS_CTL_SetConfig(c), RC_NA);
}

TEST_F(PosCtlTest, FullLengthAntennaDescriptorIsStoredTerminated)
{
    PosCtlRecorder recorder(POS::CTL::getAntennaSubject());
    POS_ANT_INFO antenna{};
    // Fills the name to its last byte with no terminator. The store has to end the string itself,
    // which leaves 31 characters.
    std::memset(antenna.szAntName, 'A', sizeof antenna.szAntName);
    antenna.vert_offset = 0.25f;
    antenna.flags = POS_ANT_SINGLE_FREQ;
    POS_CTL_SetAntennaInfo(antenna);
    POS_CTL_SetAntennaInfo(antenna);
    EXPECT_EQ(recorder.events.size(), 1u);
    POS_ANT_INFO stored{};
    POS_CTL_GetAntennaInfo(&stored);
    EXPECT_EQ(std::strlen(stored.szAntName), 31u);
    POS_ANT_OFFSET offset{};
    POS_CTL_GetAntennaOffset(&offset);
    EXPECT_EQ(offset.vert_offset, 0.25f);
    POS_CTL_SetReceiverType(15);
    EXPECT_FALSE(POS_CTL_IsL2Active());
    POS_CTL_SetReceiverType(17);
    EXPECT_FALSE(POS_CTL_IsL2Active()); // single-frequency antenna
    // The receiver type stays at 17 here, so the change to true comes from the antenna flag alone.
    antenna.flags = 0;
    POS_CTL_SetAntennaInfo(antenna);
    EXPECT_TRUE(POS_CTL_IsL2Active());
}

TEST_F(PosCtlTest, CartesianGeodeticInPlace)
{
    // cct -d 10 +proj=cart +ellps=WGS84 +inv: 139.6243021302 35.1320661405 75.8026648574
    POS_COORDS p{{-3978242.4348, 3382841.1715, 3649902.7667}};
    // Source and destination are the same object, so no component may be overwritten while it is
    // still needed.
    POS_CTL_Cart2Geo(p, &p);
    // The result is latitude and longitude in radians, then height in metres. 2e-11 rad is about
    // 0.13 mm on the ground.
    EXPECT_NEAR(p.c[0], 35.1320661405 * DEG, 2e-11);
    EXPECT_NEAR(p.c[1], 139.6243021302 * DEG, 2e-11);
    EXPECT_NEAR(p.c[2], 75.8026648574, 1e-3);
    POS_CTL_Geo2Cart(p, &p);
    EXPECT_NEAR(p.c[0], -3978242.4348, 1e-3);
    EXPECT_NEAR(p.c[1], 3382841.1715, 1e-3);
    EXPECT_NEAR(p.c[2], 3649902.7667, 1e-3);
    // On the polar axis x and y are both zero and longitude is undefined. The output must then
    // stay untouched, byte for byte.
    POS_COORDS axis{{0.0, 0.0, 6356752.0}};
    const POS_COORDS before = axis;
    POS_CTL_Cart2Geo(axis, &axis);
    EXPECT_EQ(std::memcmp(&axis, &before, sizeof axis), 0);
}

// The first argument is the result, the second the kind of initialisation. A finished run is
// published on the done subject as kind and result, and can be read back afterwards.
TEST_F(PosCtlTest, InitialisationStateChanges)
{
    PosCtlRecorder init(POS::CTL::getAmbInitSubject());
    PosCtlRecorder done(POS::CTL::getAmbInitDoneSubject());
    POS_CTL_AMB_INIT_DATA data{};
    EXPECT_EQ(POS_CTL_GetAmbInitData(&data), RC_NA);
    // Stopping with a stored result 0 changes it to 1 and notifies once.
    POS::CTL::changeInitState(1, 0);
    ASSERT_EQ(init.events.size(), 1u);
    EXPECT_EQ(init.events[0].second, 1u);
    // A non-zero stored result is not overwritten by 1 or 2: nothing to notify.
    POS::CTL::changeInitState(2, 0);
    EXPECT_EQ(init.events.size(), 1u);
    POS::CTL::changeInitState(0, 1);
    EXPECT_EQ(POS::CTL::getInitKind(), 1);
    // A kind of -1 keeps the running kind, which is why kind 1 is still reported below.
    POS::CTL::changeInitState(3, -1);
    // Going back to kind 0 ends the run. Result 3 is not zero, so the 1 passed here does not
    // replace it.
    POS::CTL::changeInitState(1, 0);
    ASSERT_EQ(done.events.size(), 1u);
    EXPECT_EQ(done.events[0].first, 1);
    EXPECT_EQ(done.events[0].second, 3u);
    ASSERT_EQ(POS_CTL_GetAmbInitData(&data), RC_OK);
    EXPECT_EQ(data.kind, 1);
    EXPECT_EQ(data.result, 3);
}

TEST_F(PosCtlTest, HistoryRingWraps)
{
    // With 21 appends the ring has wrapped: code 19 lies in entry 0, code 20 in entry 1, and last
    // points at the newest.
    for (uint16_t i = 0; i < 21; ++i) {
        POS::CTL::appendHistory(static_cast<uint8_t>(i), i);
    }
    POS_CTL_HISTORY h{};
    POS_CTL_GetHistory(&h);
    EXPECT_EQ(h.last, 1);
    EXPECT_EQ(h.entry[1].code, 20);
    EXPECT_EQ(h.entry[0].code, 19);
}

// The broadcast ionosphere follows the published model: local time within
// a day, no negative amplitude and no period below 72000 s.
TEST(Klobuchar, PublishedLimits)
{
    CIonosphere iono;
    const double alpha[4] = {1.118e-08, 1.49e-08, -5.96e-08, -5.96e-08};
    const double beta[4] = {88060.0, 16380.0, -196600.0, -131100.0};
    double low = 0.0, limit = 0.0;
    // 518400 s is six whole days and 50400 s is 14:00, the peak of the cosine. Elevations of 2 and
    // 4 degrees must give the same delay, as both lie under the lower limit.
    iono.klobuchar(518400.0 + 50400.0, 2.0, 0.0, 35.0, 0.0, alpha, beta, &low);
    iono.klobuchar(518400.0 + 50400.0, 4.0, 0.0, 35.0, 0.0, alpha, beta, &limit);
    EXPECT_DOUBLE_EQ(low, limit);
    // Slant factor at the zenith, about 1.0006. The night-time delay is 5e-9 s times the speed of
    // light, or 1.49896229 m.
    const double f = 1.0 + 0.51602 * std::pow(1.67552 - 90.0 * 3.141592653589793 / 180.0, 3.0);
    // 180 deg east at 20:00 is 08:00 of the next day there: inside the
    // daytime cosine, not the night-time constant.
    double morning = 0.0;
    // 72000 + 43200 - 86400 = 28800 s local time, 21600 s before the peak. That is just under a
    // quarter of the period of roughly 88000 s, so the cosine is still positive.
    iono.klobuchar(72000.0, 90.0, 0.0, 0.0, 180.0, alpha, beta, &morning);
    EXPECT_GT(morning, f * 1.49896229 + 0.05);
    // A negative amplitude leaves only the night-time term, a short period is raised.
    const double negative[4] = {-1e-7, 0.0, 0.0, 0.0};
    const double shortPeriod[4] = {1000.0, 0.0, 0.0, 0.0};
    double noon = 0.0;
    iono.klobuchar(50400.0, 90.0, 0.0, 0.0, 0.0, negative, beta, &noon);
    EXPECT_NEAR(noon, f * 1.49896229, 1e-6);
    // At 9000 s past the peak a period of 72000 s gives a phase of 45 degrees. An unraised period
    // of 1000 s would already have ended the daytime part.
    iono.klobuchar(50400.0 + 9000.0, 90.0, 0.0, 0.0, 0.0, alpha, shortPeriod, &noon);
    const double x = 2.0 * 3.141592653589793 * 9000.0 / 72000.0;
    // Geomagnetic latitude in semicircles, about 0.023, taken at the station itself.
    const double latM = (0.20246 * std::cos(-5.07891)) * 0.3183098861837907;
    const double amplitude = alpha[0] + latM * (alpha[1] + latM * (alpha[2] + latM * alpha[3]));
    // (the pierce point lies slightly off the station, hence the tolerance)
    EXPECT_NEAR(noon, f * (amplitude * std::cos(x) + 5e-9) * 299792458.0, 2e-3);
}
