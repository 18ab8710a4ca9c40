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
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Owi/OWI_Types.h"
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
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/tests/ReplayLog.h"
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

using QMN::FirmwareStateT;
using QMN::FirmwareStatusC;
using QMN::TEST::append;
using QMN::TEST::BytesT;
using QMN::TEST::SubjectCounterC;
using QMN::TEST::timeStamp;

constexpr unsigned char CORRECTION_PORT = 1;
constexpr unsigned char NMEA_PORT = 2;
// A sensor type that takes corrections for RTK.
constexpr unsigned short RTK_ROVER_SENSOR = 3;
constexpr unsigned long SERIAL_NUMBER = 4711;
// The position engine's code of a dual-frequency receiver with carrier
// phase: the base's receiver.
constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;
constexpr unsigned char GGA_SENTENCE = 5;
constexpr int GGA_FIXED = 4;
constexpr int GGA_DIFFERENTIAL = 2;
// The GPS - UTC offset of the recordings' day.
constexpr int LEAP_SECONDS = 13;
constexpr auto WAIT_BOUND = QMN::TEST::REPLAY_WAIT_BOUND;

// The position engine of the running firmware: a child of the system root.
POS::PositionEngineC* firmwarePositionEngine()
{
    CMN::CommonSystemC* root = CMN::CommonSystemC::c_poInstance;
    for (BSS::TSK::SysComponentC* c = root != nullptr ? root->getFirst() : nullptr; c != nullptr;
         c = root->getNext(c)) {
        if (auto* engine = dynamic_cast<POS::PositionEngineC*>(c)) {
            return engine;
        }
    }
    return nullptr;
}

// The NMEA port's far end: the sentences read so far, whole lines only.
class NmeaLineC {
public:
    explicit NmeaLineC(TestSupport::PtyPair& pty) : m_pty(pty) {}

    // Reads until a GGA of the UTC time `hhmmss` has come (false when none
    // came within the bound).
    bool readUntilGga(const std::string& hhmmss)
    {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_BOUND;
        while (!hasGga(hhmmss)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            const std::vector<std::uint8_t> bytes = m_pty.read(4096, 100);
            m_pending.append(bytes.begin(), bytes.end());
            for (size_t end; (end = m_pending.find("\r\n")) != std::string::npos;) {
                const std::string line = m_pending.substr(0, end + 2);
                m_pending.erase(0, end + 2);
                // The request's binary acknowledgement shares the line.
                const size_t start = line.find('$');
                if (start != std::string::npos && line.compare(start + 3, 4, "GGA,") == 0) {
                    m_gga.push_back(line.substr(start));
                }
            }
        }
        return true;
    }
    const std::vector<std::string>& gga() const { return m_gga; }

private:
    bool hasGga(const std::string& hhmmss) const
    {
        for (const std::string& s : m_gga) {
            if (s.compare(7, hhmmss.size(), hhmmss) == 0) {
                return true;
            }
        }
        return false;
    }

    TestSupport::PtyPair& m_pty;
    std::string m_pending;
    std::vector<std::string> m_gga;
};

std::string utcHhmmss(const BSS::TIM::GpsC& time)
{
    const long day = (static_cast<long>(time.getMilliseconds() / 1000) - LEAP_SECONDS + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02ld%02ld%02ld", day / 3600, day / 60 % 60, day % 60);
    return text;
}

// The RTCM 3 messages of a stream as the log keeps what came in on a
// correction port: each message's payload in a frame 0xC3 of its own.
BytesT replayedRtcm3(const BytesT& stream)
{
    BytesT frames;
    for (size_t at = 0; at + 6 <= stream.size();) {
        const size_t length = (stream[at + 1] & 0x03u) << 8 | stream[at + 2];
        EXPECT_EQ(stream[at], 0xD3) << "at " << at;
        if (stream[at] != 0xD3 || at + length + 6 > stream.size()) {
            break;
        }
        CIO::QX2::TEST::BodyC body;
        body.u8(static_cast<unsigned>(length >> 8)).u8(length & 0xFF);
        for (size_t i = 0; i < length; ++i) {
            body.u8(stream[at + 3 + i]);
        }
        append(frames, body.frame(0xC3));
        at += length + 6;
    }
    return frames;
}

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

// How far below the L1 phase centre the mark lies for the built-in antenna
// named `name`: its vertical offset and its L1 phase centre's height above
// the reference point (the first of the record's phase-centre offsets).
double markBelowPhaseCentre(const char16_t* name)
{
    for (const CDT::FIL::AntennaT& a : QCF::ANT::builtInAntennas()) {
        if (std::u16string_view(a.header.name) == name) {
            return a.offset.height1 + a.phaseCenter.constOffset.offset[0];
        }
    }
    ADD_FAILURE() << "no built-in antenna of that name";
    return 0.0;
}

class ReceiverEndToEndTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_firmware.joinable()) {
            stopFirmware();
            m_firmware.join();
        }
        BSS::HAL::ExtRS232PortC::setDevicePath(CORRECTION_PORT, "");
        BSS::HAL::ExtRS232PortC::setDevicePath(NMEA_PORT, "");
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    BSS::HAL::TEST::TestRootT m_root;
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
    ASSERT_TRUE(TestSupport::eventually([] {
        const auto status = FirmwareStatusC::get();
        return status.state == FirmwareStateT::RUNNING && status.heartbeats > 0;
    })) << FirmwareStatusC::get().failure;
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
    nmea.write(std::span<const std::uint8_t>(CIO::QX2::TEST::qx2Frame(146, -1, {0, OWI::RATE_ON_NEW_DATA, GGA_SENTENCE})));
    const BytesT acknowledged = CIO::QX2::TEST::qx2Frame(252, -1, {146, 0, 0});
    const std::vector<std::uint8_t> answer = nmea.read(acknowledged.size(), 10000);
    ASSERT_EQ(BytesT(answer.begin(), answer.end()), acknowledged);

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
