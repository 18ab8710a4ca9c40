// The survey base on a receiver that replays real recordings (rover 3040,
// base 0759 as RTCM 3 on serial port 1, as the receiver's end-to-end test
// runs them), configured as a rover through the real-time mode model the
// pages use: the position icon turns fixed with the first fixed GGA of the
// run, and the event observers beep for it; the L1/L2 icon shows the
// satellites the solution uses, epoch by epoch. The GGA sentences of serial
// port 2 are read by an independent parser.
#include "GblFirmwareRun.h"

#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_Firmware.h"
#include "GBL_IconStatus.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/tests/ReplayLog.h"
#include "Qmn/tests/ReplayPeers.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "uikit/GUI_Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace GblReplayIconsTests {

using QMN::TEST::append;
using QMN::TEST::BytesT;

constexpr unsigned char CORRECTION_PORT = 1;
constexpr unsigned char NMEA_PORT = 2;
// A sensor type that takes corrections for RTK.
constexpr unsigned short RTK_ROVER_SENSOR = 3;
constexpr unsigned long SERIAL_NUMBER = 4711;
// The position engine's code of the base's dual-frequency receiver.
constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;
constexpr int GGA_FIXED = 4;
constexpr unsigned short FIXED_WORD = 0x8003;

// What the screens showed once the firmware had worked off an epoch.
struct ShownT {
    unsigned short position;
    unsigned short satellites;
    int beeps;
};

// The counts of the L1/L2 word: L1 in bits 0-3 (with bit 8), L2 in bits
// 4-7 (with bit 9), at most 15 each; -1 for a count not shown.
std::pair<int, int> countsOf(unsigned short word)
{
    return {(word & 0x100) != 0 ? word & 0xF : -1, (word & 0x200) != 0 ? (word >> 4) & 0xF : -1};
}

class GblReplayIconsTest : public GblTest::FirmwareRunTest {
protected:
    void TearDown() override
    {
        FirmwareRunTest::TearDown();
        BSS::HAL::ExtRS232PortC::setDevicePath(CORRECTION_PORT, "");
        BSS::HAL::ExtRS232PortC::setDevicePath(NMEA_PORT, "");
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    // The rover's correction input as the real-time pages store it: RTCM 3
    // of the base's station on port 1 from the base's receiver type.
    static void configureRoverThroughTheModel()
    {
        using Model = GBL::ConfigRealTimeModeModelC;
        Model model;
        ASSERT_TRUE(model.LoadConfigData());
        model.SetRealTimeMode(Model::RTM_Rover);
        model.SetRealTimeData(Model::RTD_Rtcm3);
        model.SetPort(CORRECTION_PORT);
        model.SetRefAcceptance(QCF::RtmeInConfigItemC::ACCEPT_ANY);
        model.SetRefStnId(RelTest::BASE_RTCM3_STATION);
        unsigned char receiverType = 0;
        CSC::convertPosRcvTypeToRcvType(BASE_RECEIVER_IN_ENGINE, receiverType);
        ASSERT_NE(receiverType, 0);
        model.SetRefSensor(receiverType);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        ASSERT_EQ(in.activate(false), CPI::RC_OK);
        ASSERT_EQ(out.activate(false), CPI::RC_OK);
    }

    static ShownT shown(const GblTest::CountingWindowC& window)
    {
        return onScreens([&window] {
            GUI::DesktopC& desktop = *GUI::DesktopC::Instance();
            return ShownT{desktop.IconStatusGet(GBL::IconStatusC::ICON_POSITION),
                          desktop.IconStatusGet(GBL::IconStatusC::ICON_L1L2), window.beeps.load()};
        });
    }
};

TEST_F(GblReplayIconsTest, PositionIconTurnsFixedWithABeepAndTheL1L2IconFollowsTheUsedSatellites)
{
    REAL_BASELINE_REQUIRE_DATA();
    // Made before the firmware runs: making it resets the engine's stores.
    const std::map<int64_t, BytesT> base = RelTest::baseRtcm3Stream();
    ASSERT_EQ(base.size(), 120u);
    PosTest::RinexObsFile rover, baseFile;
    std::vector<POS_SAT_EPHEMERIS> nav;
    ASSERT_TRUE(RealBaseline::load(&rover, &baseFile, &nav));
    ASSERT_EQ(rover.epochs.size(), 120u);

    QMN::TEST::ReplayLogC log;
    TestSupport::PtyPair correction, nmea;
    BSS::HAL::ExtRS232PortC::setDevicePath(CORRECTION_PORT, correction.slaveName());
    BSS::HAL::ExtRS232PortC::setDevicePath(NMEA_PORT, nmea.slaveName());
    BSS::HAL::setSerialNoForSimulation(SERIAL_NUMBER);
    BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    ASSERT_TRUE(QMN::TEST::ReplayLogC::replaying());
    ASSERT_NO_FATAL_FAILURE(configureRoverThroughTheModel());
    ASSERT_TRUE(QMN::TEST::requestGgaOnNewData(nmea));

    QMN::TEST::SubjectCounterC roverEpochs(POS::ROV::getObservationSubject());
    QMN::TEST::SubjectCounterC baseEpochs(POS::REF::getObservationSubject());
    QMN::TEST::NmeaLineC sentences(nmea);
    ASSERT_TRUE(log.startOrbits(rover.epochs.front(), nav));
    POS::PositionEngineC* engine = QMN::TEST::firmwarePositionEngine();
    ASSERT_NE(engine, nullptr);
    BSS::TSK::CommandTaskC* positionTask = PosTest::engineTask(*engine, PosTest::TASK_POSITION);
    ASSERT_NE(positionTask, nullptr);
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    ASSERT_NE(system, nullptr);
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    ASSERT_NE(status, nullptr);

    // Epoch by epoch: the epoch in, its GGA out, the position task and then
    // the status task done with it; what the screens show then, and the
    // satellites the status says the solution used.
    BSS::TSK::TEST::BarrierC barrier;
    std::vector<ShownT> shownAfter;
    std::vector<std::pair<int, int>> used;
    for (size_t k = 0; k < rover.epochs.size(); ++k) {
        const POS_OBSERVATION& epoch = rover.epochs[k];
        BytesT bytes = log.epoch(epoch);
        const auto frame = base.find(epoch.time.getTotalMs());
        ASSERT_NE(frame, base.end()) << "epoch " << k;
        if (k == 0) {
            append(bytes, QMN::TEST::replayedRtcm3(RelTest::baseRtcm3Position()));
        }
        append(bytes, QMN::TEST::replayedRtcm3(frame->second));
        log.append(bytes);
        ASSERT_TRUE(roverEpochs.waitFor(k + 1) && baseEpochs.waitFor(k + 1)) << "epoch " << k;
        ASSERT_TRUE(sentences.readUntilGga(QMN::TEST::utcHhmmss(epoch.time))) << "no GGA of epoch " << k;
        ASSERT_TRUE(barrier.pass(positionTask)) << "epoch " << k;
        ASSERT_TRUE(barrier.pass(system->getTask())) << "epoch " << k;
        shownAfter.push_back(shown(m_window));
        signed char l1 = -1, l2 = -1;
        status->getNumSatsUsed(l1, l2);
        used.emplace_back(std::min<int>(l1, 15), std::min<int>(l2, 15));
    }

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
    int fixed = 0;
    std::optional<size_t> firstFix;
    std::vector<std::pair<int, int>> seenCounts;
    for (size_t k = 0; k < rover.epochs.size(); ++k) {
        const std::string hhmmss = QMN::TEST::utcHhmmss(rover.epochs[k].time);
        const std::string time = hhmmss.substr(0, 2) + ":" + hhmmss.substr(2, 2) + ":" + hhmmss.substr(4, 2);
        const auto it = byTime.find(time);
        ASSERT_NE(it, byTime.end()) << "no GGA of the epoch at " << time;
        SCOPED_TRACE(testing::Message() << "epoch " << k << " at " << time);
        const bool isFixed = std::stoi(it->second->at("gps_qual")) == GGA_FIXED;
        fixed += isFixed ? 1 : 0;
        if (isFixed && !firstFix) {
            firstFix = k;
        }
        const ShownT& s = shownAfter[k];
        if (!firstFix) {
            EXPECT_NE(s.position, FIXED_WORD);
            EXPECT_EQ(s.beeps, 0);
        } else if (k == *firstFix) {
            EXPECT_EQ(s.position, FIXED_WORD);
            EXPECT_EQ(s.beeps, 1);
        }
        // The icon shows the satellites used; the GGA counts the larger
        // of the two.
        const std::pair<int, int> counts = countsOf(s.satellites);
        if (used[k] != std::make_pair(-1, -1)) {
            EXPECT_EQ(counts, used[k]);
        }
        EXPECT_EQ(std::max(counts.first, counts.second), std::min(std::stoi(it->second->at("num_sats")), 15));
        if (seenCounts.empty() || seenCounts.back() != counts) {
            seenCounts.push_back(counts);
        }
    }
    std::printf("fixed GGA in %d of %zu epochs, the first at epoch %zu; L1/L2 icon counts:", fixed, rover.epochs.size(),
                firstFix.value_or(0));
    for (const auto& [l1, l2] : seenCounts) {
        std::printf(" %d/%d", l1, l2);
    }
    std::printf("\n");
    EXPECT_GE(fixed, 110);
    ASSERT_TRUE(firstFix.has_value());
    EXPECT_GT(seenCounts.size(), 1u) << "the used satellites change in the recording";
}

} // namespace GblReplayIconsTests
