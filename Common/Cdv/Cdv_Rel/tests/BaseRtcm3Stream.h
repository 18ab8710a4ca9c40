#pragma once
// Base 0759 of the real 3.3 km baseline as an RTCM 3 correction stream:
// its recorded epochs handed to the RTCM 3 output as the reference store
// hands out a reference station's own epochs, the bytes written cut at
// each observation message.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Generator.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

namespace RelTest {

// The station id the base's messages carry.
constexpr uint16_t BASE_RTCM3_STATION = RealBaseline::kBaseStation;

// The bytes written up to and including the observation message of each
// epoch, by epoch time (total ms), up to an epoch the output did not send
// within a minute; empty when the recordings are not there. Resets the
// rover and reference stores: made before the engine that takes the
// stream runs.
inline std::map<int64_t, BytesT> baseRtcm3Stream()
{
    std::map<int64_t, BytesT> frames;
    PosTest::RinexObsFile rover, base;
    std::vector<POS_SAT_EPHEMERIS> nav;
    if (!RealBaseline::load(&rover, &base, &nav)) {
        return frames;
    }
    BSS::TSK::TEST::ensureTaskManager();
    POS::ROV::init();
    POS::REF::init();
    ClockC clock;
    clock.set(base.epochs.front().time);
    POS_REF_POINT station{};
    station.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
    station.point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    station.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
    EXPECT_EQ(POS_REF_SetOutPosition(station), CPI::RC_OK);

    BufferWriterC wire;
    POS::PositionEngineC engine;
    CDV::REL::RTCM3OutControllerC out;
    out.setWriter(&wire);
    out.setObsRate(30000);
    CDV::REL::CommonConfigurationT common{};
    common.m_eFormat = CDV::REL::CommonConfigurationT::RTCM3;
    out.setConfiguration(common, CDV::REL::RTCM3ConfigurationT{1, 3000, 5000, BASE_RTCM3_STATION});
    out.attach(&engine);
    out.start(BSS::TSK::StartModeT{});
    for (const POS_OBSERVATION& epoch : base.epochs) {
        BSS::TIM::GpsC now = epoch.time;
        now += 100;
        clock.set(now);
        // The epoch is handed out again until the output, on its own task,
        // has sent it; an epoch that does not come ends the stream.
        CDV::REL::RtmeInObservationDataT sent{};
        const bool written = TestSupport::eventually([&] {
            POS::REF::handOutObservations(0, &epoch, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return out.getCurrentRtmeOutObservation(&sent) == CPI::RC_OK && sent.ulMs == epoch.time.getMilliseconds();
        });
        if (!written) {
            break;
        }
        frames[epoch.time.getTotalMs()] = wire.take();
    }
    out.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
    out.detachFromPos();
    return frames;
}

// The base's antenna reference point message (1006), as a base sends it
// beside its observations.
inline BytesT baseRtcm3Position()
{
    BufferWriterC bytes;
    CIO::RTCM3::RTCM3HiEncoderC encoder(&bytes);
    CDV::REL::RTCM3GeneratorC generator;
    generator.attach(&encoder);
    generator.setStationId(BASE_RTCM3_STATION);
    POS_REF_POINT station{};
    station.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
    generator.generate1006(station, 0.0f);
    generator.detach(&encoder);
    return bytes.take();
}

} // namespace RelTest
