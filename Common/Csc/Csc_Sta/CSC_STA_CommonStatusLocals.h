#pragma once
// The state of the common status controller: everything behind its front,
// with the engine's periodic position request and the ambiguity-check
// observer that feed it. The main lock guards every field but those of the
// measurement engine, which have their own lock.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Csc/Csc_Sta/CSC_STA_CommonStatusReactor.h"
#include "Csc/Csc_Sta/CSC_STA_NetStatusController.h"
#include "Csc/Csc_Sta/CSC_STA_PositionCollection.h"
#include "Csc/Csc_Sta/CSC_STA_RtmeStatusController.h"
#include "Csc/Csc_Sta/CSC_STA_TrackingStatus.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"

#include <cstdint>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace CDV::MEC {
class MeasEngControllerC;
}
namespace POS {
class PositionEngineC;
}

namespace CSC {
class LedIC;
}

namespace CSC::STA {

class CommonStatusLocalsC;

class PeriodicStatusPosRequestC : public POS_CTL_CPeriodicPosRequest {
public:
    explicit PeriodicStatusPosRequestC(CommonStatusLocalsC* locals);

    unsigned long GetRate() override;
    void NewPos(const POS_POINT& point) override;
    void CalcFailed(BSS::TIM::GpsC first, BSS::TIM::GpsC second, bool keepStatic) override;

private:
    CommonStatusLocalsC* m_poStatusLocals;
};

class AmbiguityCheckObserverC : public BSS::TSK::ObserverC {
public:
    explicit AmbiguityCheckObserverC(CommonStatusLocalsC* locals);
    void update(unsigned short event, unsigned long param) override;

private:
    CommonStatusLocalsC* m_poCommonStatusLocals;
};

struct AntennaHeightT {
    float height = 0.0f;
    bool vertical = true; // false: slant height
};

class CommonStatusLocalsC {
public:
    CommonStatusLocalsC(BSS::TSK::CommandTaskC& statusTask, LedIC* led);

    BSS::TSK::MutexC mainLock;
    BSS::TSK::MutexC realtimeLock;
    POS::PositionEngineC* engine = nullptr;
    BSS::HAL::HardwareControllerC* hardware = nullptr;
    uint32_t positionRate = 1000;
    AntennaHeightT staticHeight;
    AntennaHeightT movingHeight;
    PositionCollectionC collection;
    PeriodicStatusPosRequestC periodicRequest{this};
    AmbiguityCheckObserverC ambiguityObserver{this};
    RtmeStatusControllerC rtmeStatus{mainLock};
    NetStatusControllerC netStatus;
    TrackingStatusC tracking;
    CommonStatusReactorC reactor;
    CDT::FIL::AntennaT activeAntenna{};
    BSS::TSK::SubjectC activeAntennaSubject;
    BSS::TSK::SubjectC antennaHeightSubject;
    CDT::FIL::AntennaT referenceAntenna{};
    uint8_t referenceReceiverType = 0;
    BSS::TSK::MutexC meLock;
    CDV::MEC::MeasEngControllerC* meController = nullptr;
    // Attached to the measurement engine's message subject while one is attached.
    WAASMsgObserverC waasObserver{&rtmeStatus};
    LedIC* led = nullptr;

    BSS::DBG::DbgLogFileC positionLog{"Position"};
};

} // namespace CSC::STA
