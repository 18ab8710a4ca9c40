// The receiver end to end, in the running firmware: a recorded log named in
// the debug file is replayed, holding rover 3040's measurements and
// ephemerides and base 0759's corrections as RTCM 3 received on a port; the
// correction input is configured on serial port 1 (a pseudo-terminal) and,
// while the replay runs, reads the replay's RTCM 3 as the firmware routes
// it; GGA is requested on serial port 2 (a second pseudo-terminal). The GGA
// sentences read from port 2, parsed by an independent reader and turned
// into ECEF by PROJ, are held against the independent kinematic solution of
// the same recordings brought down from the rover antenna's phase centre to
// the mark with the configured antenna's offsets.
#include "Qmn/QMN_MainFirmware.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qcf/tests/MarkBelowPhaseCentre.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/tests/ReplayLog.h"
#include "Qmn/tests/ReplayPeers.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using QCF::TEST::markBelowPhaseCentre;
using QMN::FirmwareStateT;
using QMN::FirmwareStatusC;
using QMN::TEST::append;
using QMN::TEST::BytesT;
using QMN::TEST::firmwarePositionEngine;
using QMN::TEST::NmeaLineC;
using QMN::TEST::replayedRtcm3;
using QMN::TEST::requestGgaOnNewData;
using QMN::TEST::SubjectCounterC;
using QMN::TEST::timeStamp;
using QMN::TEST::utcHhmmss;

constexpr unsigned char CORRECTION_PORT = 1;
constexpr unsigned char NMEA_PORT = 2;
// A sensor type that takes corrections for RTK.
constexpr unsigned short RTK_ROVER_SENSOR = 3;
constexpr unsigned long SERIAL_NUMBER = 4711;
// The position engine's code of a dual-frequency receiver with carrier
// phase: the base's receiver.
constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;
constexpr int GGA_FIXED = 4;
constexpr int GGA_DIFFERENTIAL = 2;

// WGS 84 geodetic (degrees, metres) to ECEF and back, by PROJ.
class ProjCartesianC {
public:
    ProjCartesianC() : m_pj(proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84"), proj_destroy) {}
    bool valid() const { return m_pj != nullptr; }

    std::array<double, 3> toEcef(double latitude, double longitude, double height) const
    {
        const PJ_COORD c = proj_trans(m_pj.get(), PJ_FWD,
                                      proj_coord(proj_torad(longitude), proj_torad(latitude), height, 0.0));
        return {c.xyz.x, c.xyz.y, c.xyz.z};
    }
    // Latitude, longitude (degrees) and height.
    std::array<double, 3> toGeodetic(const double xyz[3]) const
    {
        const PJ_COORD c = proj_trans(m_pj.get(), PJ_INV, proj_coord(xyz[0], xyz[1], xyz[2], 0.0));
        return {proj_todeg(c.lpz.phi), proj_todeg(c.lpz.lam), c.lpz.z};
    }

private:
    std::unique_ptr<PJ, PJ* (*)(PJ*)> m_pj;
};

struct PositionErrorT {
    double horizontal;
    double vertical;
};

// A GGA position against the point `reductionUp` metres below the ECEF
// point `truth`, in the local frame of that point.
PositionErrorT errorOfGga(const ProjCartesianC& proj, const OWI::NMEA::TEST::ParsedT& gga, const double truth[3],
                          double reductionUp)
{
    const double separation = gga.at("geo_sep").empty() ? 0.0 : gga.number("geo_sep");
    const std::array<double, 3> got =
        proj.toEcef(gga.number("latitude"), gga.number("longitude"), gga.number("altitude") + separation);
    const std::array<double, 3> mark = proj.toGeodetic(truth);
    const std::array<double, 3> want = proj.toEcef(mark[0], mark[1], mark[2] - reductionUp);
    const double lat = mark[0] * M_PI / 180.0;
    const double lon = mark[1] * M_PI / 180.0;
    const double d[3] = {got[0] - want[0], got[1] - want[1], got[2] - want[2]};
    const double north = -std::sin(lat) * std::cos(lon) * d[0] - std::sin(lat) * std::sin(lon) * d[1] + std::cos(lat) * d[2];
    const double east = -std::sin(lon) * d[0] + std::cos(lon) * d[1];
    const double up = std::cos(lat) * std::cos(lon) * d[0] + std::cos(lat) * std::sin(lon) * d[1] + std::sin(lat) * d[2];
    return {std::hypot(north, east), up};
}

class ReceiverEndToEndTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
        BSS::HAL::ExtRS232PortC::setDevicePath(CORRECTION_PORT, "");
        BSS::HAL::ExtRS232PortC::setDevicePath(NMEA_PORT, "");
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    BSS::HAL::TEST::TestRootT m_root;
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
};

TEST_F(ReceiverEndToEndTest, ReplayedRoverAndBaseGiveFixedGgaOnAPort)
{
    REAL_BASELINE_REQUIRE_DATA();
    // The base's stream is made before the firmware runs: making it resets
    // the position engine's stores.
    const std::map<int64_t, BytesT> base = RelTest::baseRtcm3Stream();
    ASSERT_EQ(base.size(), 120u);
    PosTest::RinexObsFile rover, baseFile;
    std::vector<POS_SAT_EPHEMERIS> nav;
    ASSERT_TRUE(RealBaseline::load(&rover, &baseFile, &nav));
    ASSERT_EQ(rover.epochs.size(), 120u);
    const ProjCartesianC proj;
    ASSERT_TRUE(proj.valid()) << proj_errno_string(proj_context_errno(PJ_DEFAULT_CTX));

    // The replay starts on an empty log that the test appends to epoch by
    // epoch.
    QMN::TEST::ReplayLogC log;
    TestSupport::PtyPair correction, nmea;
    BSS::HAL::ExtRS232PortC::setDevicePath(CORRECTION_PORT, correction.slaveName());
    BSS::HAL::ExtRS232PortC::setDevicePath(NMEA_PORT, nmea.slaveName());
    // An instrument set up as the simulator host sets it up: a serial
    // number and a sensor type that takes corrections for RTK.
    BSS::HAL::setSerialNoForSimulation(SERIAL_NUMBER);
    BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);

    m_firmware = std::thread(mainFirmware);
    ASSERT_TRUE(QMN::TEST::firmwareRunsEventually()) << FirmwareStatusC::get().failure;
    ASSERT_TRUE(QMN::TEST::ReplayLogC::replaying());

    // The correction input: RTCM 3 of the base's station on port 1.
    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC entry;
    entry.setActive(true);
    entry.setPort(CORRECTION_PORT);
    entry.m_ucFormat = QCF::FORMAT_RTCM3;
    entry.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_ANY;
    entry.m_usRtcm3StationId = RelTest::BASE_RTCM3_STATION;
    CSC::convertPosRcvTypeToRcvType(BASE_RECEIVER_IN_ENGINE, entry.m_ucRefReceiverType);
    ASSERT_NE(entry.m_ucRefReceiverType, 0);
    input.m_vecItems = {entry};
    ASSERT_EQ(input.activate(false), CPI::RC_OK);
    // GGA on every new position, asked for on port 2 itself.
    ASSERT_TRUE(requestGgaOnNewData(nmea));

    // What reaches the stores and the NMEA port as the log grows.
    SubjectCounterC roverEpochs(POS::ROV::getObservationSubject());
    SubjectCounterC baseEpochs(POS::REF::getObservationSubject());
    NmeaLineC sentences(nmea);
    // First the broadcast ephemerides, at the first epoch's time.
    ASSERT_TRUE(log.startOrbits(rover.epochs.front(), nav))
        << "the orbits of the first epoch's satellites were not fitted";
    // Then epoch by epoch: the rover's epoch, then the base's, into the log;
    // then the GGA of the epoch from the NMEA port, and the position task
    // done with the epoch. The ambiguity solver takes the epoch up when the
    // position task hands it over, and works beside the next one.
    POS::PositionEngineC* engine = firmwarePositionEngine();
    ASSERT_NE(engine, nullptr);
    BSS::TSK::CommandTaskC* positionTask = PosTest::engineTask(*engine, PosTest::TASK_POSITION);
    ASSERT_NE(positionTask, nullptr);
    BSS::TSK::TEST::BarrierC barrier;
    for (size_t k = 0; k < rover.epochs.size(); ++k) {
        const POS_OBSERVATION& epoch = rover.epochs[k];
        BytesT bytes = log.epoch(epoch);
        const auto frame = base.find(epoch.time.getTotalMs());
        ASSERT_NE(frame, base.end()) << "epoch " << k;
        if (k == 0) {
            append(bytes, replayedRtcm3(RelTest::baseRtcm3Position()));
        }
        append(bytes, replayedRtcm3(frame->second));
        log.append(bytes);
        ASSERT_TRUE(roverEpochs.waitFor(k + 1) && baseEpochs.waitFor(k + 1))
            << "epoch " << k << " did not reach the rover and reference stores";
        ASSERT_TRUE(sentences.readUntilGga(utcHhmmss(epoch.time))) << "no GGA of epoch " << k;
        ASSERT_TRUE(barrier.pass(positionTask)) << "the position task refused epoch " << k;
    }
    // The rover antenna the firmware worked with: the built-in tripod
    // antenna of the default configuration.
    POS_ANT_INFO antenna{};
    ASSERT_EQ(POS_CTL_GetAntennaInfo(&antenna), CPI::RC_OK);
    EXPECT_EQ(std::u16string_view(antenna.name), QCF::ANT::BUILT_IN_TRIPOD_ANTENNA);
    const double reductionUp = markBelowPhaseCentre(QCF::ANT::BUILT_IN_TRIPOD_ANTENNA);
    stopFirmware();
    m_firmware.join();

    // Every sentence read, parsed independently, checksum included.
    std::string text;
    for (const std::string& s : sentences.gga()) {
        text += s;
    }
    const std::vector<OWI::NMEA::TEST::ParsedT> parsed = OWI::NMEA::TEST::parseIndependently(text);
    ASSERT_EQ(parsed.size(), sentences.gga().size());
    std::map<std::string, const OWI::NMEA::TEST::ParsedT*> byTime;
    for (const OWI::NMEA::TEST::ParsedT& p : parsed) {
        ASSERT_EQ(p.status, "ok") << p.type;
        byTime[p.at("time")] = &p; // the last of a time
    }
    // Each epoch's GGA: differential, fixed ones within 2 cm horizontally
    // and 3 cm in height of the independent solution (its own spread is 1 cm
    // in height, and the firmware corrects the phase centre's variations
    // where the independent solution does not), the others within the
    // code-differential spread (about 0.3 m horizontal and 0.6 m in height,
    // 1 sigma).
    struct LimitT {
        int quality;
        double horizontal;
        double vertical;
    };
    const LimitT limits[] = {{GGA_FIXED, 0.02, 0.03}, {GGA_DIFFERENTIAL, 1.0, 2.5}};
    std::map<int, int> counts;
    std::map<int, PositionErrorT> worst;
    std::map<int, double> heightSum;
    const int64_t first = rover.epochs.front().time.getTotalMs();
    for (const POS_OBSERVATION& epoch : rover.epochs) {
        const std::string hhmmss = utcHhmmss(epoch.time);
        const std::string time = hhmmss.substr(0, 2) + ":" + hhmmss.substr(2, 2) + ":" + hhmmss.substr(4, 2);
        const auto it = byTime.find(time);
        ASSERT_NE(it, byTime.end()) << "no GGA of the epoch at " << time;
        const int quality = std::stoi(it->second->at("gps_qual"));
        ++counts[quality];
        const double* truth = RealBaseline::roverTruth(epoch.time.getTotalMs() - first);
        ASSERT_NE(truth, nullptr);
        for (const LimitT& limit : limits) {
            if (limit.quality == quality) {
                const PositionErrorT error = errorOfGga(proj, *it->second, truth, reductionUp);
                PositionErrorT& w = worst[quality];
                w.horizontal = std::max(w.horizontal, error.horizontal);
                w.vertical = std::max(w.vertical, std::fabs(error.vertical));
                heightSum[quality] += error.vertical;
                EXPECT_LT(error.horizontal, limit.horizontal) << "epoch at " << time << ", quality " << quality;
                EXPECT_LT(std::fabs(error.vertical), limit.vertical) << "epoch at " << time << ", quality " << quality;
            }
        }
    }
    for (const auto& [quality, count] : counts) {
        std::printf("GGA quality %d: %d of %zu epochs, worst %.3f m horizontal, %.3f m in height (mean %+.3f m)\n",
                    quality, count, rover.epochs.size(), worst[quality].horizontal, worst[quality].vertical,
                    heightSum[quality] / count);
    }
    EXPECT_GE(counts[GGA_FIXED] + counts[GGA_DIFFERENTIAL], 110);
    // Fixed from the sixth epoch (2.5 minutes) on, as in the engine's own
    // tests of the same recordings: the float solution first has to pass
    // the ambiguity search's validation and a confirmation (115 of 120).
    EXPECT_GE(counts[GGA_FIXED], 110);
}

} // namespace
