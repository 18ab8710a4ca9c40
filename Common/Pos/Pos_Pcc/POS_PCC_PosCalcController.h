#pragma once
// The position calculation task (id 19): every rover or reference epoch of
// the flat interface becomes one run of the epoch calculation, and every
// configuration change reaches the engine parameters and output rates.
// Notifications only queue commands; all work runs on the task.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <memory>

namespace BSS::TSK {
class CommandTaskC;
class ObserverCmdGenC;
} // namespace BSS::TSK

namespace POS::PCC {

class PosCalcControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID = 19;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr int OBSERVERS = 14;

    PosCalcControllerC();
    ~PosCalcControllerC() override;
    PosCalcControllerC(const PosCalcControllerC&) = delete;
    PosCalcControllerC& operator=(const PosCalcControllerC&) = delete;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // Real-time input with RTK enabled: the ambiguity solver is fed.
    bool isAmbCheckActive() const { return m_bAmbCheckActive; }

private:
    void onRoverObservation(unsigned short selector, unsigned long param);
    void onReferenceObservation(unsigned short selector, unsigned long param);
    void onRealtimeConfig(unsigned short event, unsigned long param);
    void onReferenceParameters(unsigned short event, unsigned long stationId);
    void onVirtualRefCorrection(unsigned short event, unsigned long stationId);
    void onAntennaInfo(unsigned short event, unsigned long param);
    void onReferencePosition(unsigned short event, unsigned long stationId);
    void onInterpolationRequest(unsigned short handle, unsigned long param);
    void onOutObsRequest(unsigned short event, unsigned long slot);
    void onPeriodicRequest(unsigned short event, unsigned long param);
    void onMinSatElev(unsigned short event, unsigned long param);
    void onInvalidReference(unsigned short event, unsigned long stationId);
    void onControlConfig(unsigned short event, unsigned long param);
    // Flag 1 once at start (observers attached), 0 after a queue overflow:
    // the whole state is read anew from the configuration.
    void onStart(unsigned short attach, unsigned long param);

    void attachObservers();

    // Destroyed in reverse: the observers, then the task.
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<BSS::TSK::ObserverCmdGenC> m_observers[OBSERVERS];
    bool m_bAmbCheckActive = false;
    BSS::DBG::DbgLogFileC m_rovLog{"RovStaObs"};
    BSS::DBG::DbgLogFileC m_refLog{"RefStaObs"};
};

} // namespace POS::PCC
