#pragma once
// The common status controller's reactions on its task: tracking status of
// every rover observation, the two LEDs, saving the first position as
// initial coordinates, and the network link's online tick.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

namespace BSS::TSK {
class CommandTaskC;
}

namespace CSC::STA {

class CommonStatusLocalsC;

class CommonStatusReactorC : public BSS::TSK::CommandC {
public:
    CommonStatusReactorC(BSS::TSK::CommandTaskC& task, CommonStatusLocalsC& locals);

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // Queues the start command; its run attaches the observers.
    [[nodiscard]] long requestStart();
    void stop();
    void startOnlineTick();
    void stopOnlineTick();

    void updatePositionLED();
    void updateMemoryLED();

private:
    void onStart(unsigned short event, unsigned long param);
    void onObservation(unsigned short event, unsigned long param);
    void onPositionType(unsigned short event, unsigned long param);
    void onSatsTracked(unsigned short event, unsigned long param);
    void onMemory(unsigned short event, unsigned long param);
    void onOnlineTick(unsigned short event, unsigned long param);

    BSS::TSK::CommandTaskC& m_task;
    CommonStatusLocalsC& m_locals;
    bool m_initCoordsSaved = false;
    BSS::TSK::ObserverCmdGenC m_observationObserver;
    BSS::TSK::ObserverCmdGenC m_positionTypeObserver;
    BSS::TSK::ObserverCmdGenC m_satsTrackedObserver;
    BSS::TSK::ObserverCmdGenC m_memoryObserver1;
    BSS::TSK::ObserverCmdGenC m_memoryObserver2;
    BSS::TSK::ObserverCmdGenC m_overflowObserver;
    BSS::TSK::TimeServiceRequestC m_onlineTick;
};

} // namespace CSC::STA
