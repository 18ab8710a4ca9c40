#pragma once
// The receiver's position engine and system controller, running and joined
// to an interface container, as the interface's position tests share them:
// connected and started when made; taken from the container, stopped and
// disconnected in the reverse order when let go. Ports of the container are
// made after it and stopped before it goes.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace OWI::TEST {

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
        system.waitForStop(BSS::TSK::CommandTaskC::STOP_ON_DESTRUCTION_MS);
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
