#pragma once
// The receiver's position engine and system controller, running and joined
// to an interface container, as the interface's position tests share them:
// connected and started when made; taken from the container, stopped and
// disconnected in the reverse order when let go. Ports of the container are
// made after it and stopped before it goes. With it, the positions those
// tests hand over the way the engine does.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "TestSupport.h"

#include <cstdint>

namespace OWI::TEST {

// A position of the engine in degrees and metres, with what the tests vary;
// a test's own point type sets its defaults in its constructor.
struct EnginePointT {
    uint16_t week = 2100;
    uint32_t ms = 100000;
    double latitude = 47.4053421;
    double longitude = 8.5112093;
    double height = 545.4;
    uint8_t solution = 0x08; // phase fixed
    uint16_t hdop = 9;
    // North, east and height variances (square metres).
    float variance[3] = {};
    bool withVelocity = false;
    POS_VELOCITY velocity{};
    uint8_t satellitesUsed = 0;
    // Satellites on L1 and L2 (none: no masks).
    uint32_t maskL1 = 0;
    uint32_t maskL2 = 0;
    // An explicit coordinate class and sub-class (0: from the solution).
    uint8_t kind = 0;
    uint8_t subKind = 0;

    // The same quality on each plane axis; the height's variance is that of
    // both together.
    void setPlaneQuality(float metres)
    {
        const float q = metres * metres / 2.0f;
        variance[0] = q;
        variance[1] = q;
        variance[2] = 2.0f * q;
    }
};

inline POS_POINT enginePoint(const EnginePointT& p)
{
    constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
    constexpr uint8_t V1_DOPS = 0x80;
    constexpr uint8_t V2_SAT_COUNTS = 0x01;
    constexpr uint8_t V2_VELOCITY = 0x02;
    constexpr uint8_t V3_SAT_MASKS = 0x04;
    constexpr uint8_t V4_POS_KIND = 0x02;
    POS_POINT point{};
    point.epoch_time = BSS::TIM::GpsC(p.week, p.ms);
    point.valid1 = POS_V1_COORDS | POS_V1_QUALITY | V1_DOPS;
    point.coords = POS_COORDS{{p.latitude * RADIANS_PER_DEGREE, p.longitude * RADIANS_PER_DEGREE, p.height}};
    point.quality = POS_PNT_ERR{1.0f, p.variance[0], 0.0f, 0.0f, p.variance[1], 0.0f, p.variance[2]};
    point.solution = p.solution;
    point.hdop = p.hdop;
    point.vdop = 15;
    point.tdop = 8;
    point.valid2 = V2_SAT_COUNTS;
    point.sats_seen = 9;
    point.sats_used = p.satellitesUsed;
    if (p.withVelocity) {
        point.valid2 |= V2_VELOCITY;
        point.velocity = p.velocity;
    }
    if (p.maskL1 != 0 || p.maskL2 != 0) {
        point.valid3 = V3_SAT_MASKS;
        point.sats_mask_l1 = p.maskL1;
        point.sats_mask_l2 = p.maskL2;
    }
    if (p.kind != 0) {
        point.valid4 = V4_POS_KIND;
        point.pos_kind = p.kind;
        point.pos_subkind = p.subKind;
    }
    return point;
}

class RunningSystemT {
public:
    RunningSystemT()
    {
        static_cast<CSC::CommonSystemControllerC&>(system).connect(engine.engine);
        system.connect(engine.engine);
        system.init(BSS::TSK::StartModeT{});
        system.start(BSS::TSK::StartModeT{});
        container.setSystemController(&system);
    }
    ~RunningSystemT()
    {
        container.setSystemController(nullptr);
        system.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(system.waitForStop(TestSupport::HANG_BOUND_MS));
        system.cleanup(BSS::TSK::StopModeT{});
        system.disconnect(engine.engine);
        static_cast<CSC::CommonSystemControllerC&>(system).disconnect(engine.engine);
    }
    RunningSystemT(const RunningSystemT&) = delete;
    RunningSystemT& operator=(const RunningSystemT&) = delete;

    PosTest::RunningEngine engine;
    QSC::CorvoSystemControllerC system;
    SubControllerContainerC container;
};

} // namespace OWI::TEST
