#pragma once
// The observers that turn firmware events into what the user sees and
// hears: message-line texts, message boxes, a beep and message-log lines.
//
// GblSystemEventProcessC lives in the presentation task and watches the
// survey controller's fewer-than-five-satellites subject (raised once when
// the tracked satellites drop, its event the logging's mode: 0 moving, else
// static) and the status controller's WAAS-reset subject; it stays attached
// until it goes.
// GblApplicationEventProcessC lives in the application task and watches
// nine subjects, attached and detached by the task's hooks. Handlers run on
// the presentation task (OBS_Observer.h); a subject the running firmware
// does not have is not attached, and what a handler cannot read is left
// alone.
#include "SDI_Position.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

namespace GBL {

class GblSystemEventProcessC : public OBS::CommandC {
public:
    GblSystemEventProcessC();
    GblSystemEventProcessC(const GblSystemEventProcessC&) = delete;
    GblSystemEventProcessC& operator=(const GblSystemEventProcessC&) = delete;

    void Attach();

private:
    void OnLessFiveSatsTracked(unsigned short mode, unsigned long param);
    void OnWaasReset(unsigned short event, unsigned long param);

    OBS::ObserverC m_lessFiveSatsObserver;
    OBS::ObserverC m_waasResetObserver;
};

class GblApplicationEventProcessC : public OBS::CommandC {
public:
    GblApplicationEventProcessC();
    GblApplicationEventProcessC(const GblApplicationEventProcessC&) = delete;
    GblApplicationEventProcessC& operator=(const GblApplicationEventProcessC&) = delete;

    void Attach();
    void Detach();

private:
    void OnSystemStart(unsigned short event, unsigned long param);
    void OnTemperature(unsigned short event, unsigned long param);
    void OnWakeUp(unsigned short event, unsigned long param);
    void OnDopLimit(unsigned short event, unsigned long param);
    void OnPositionType(unsigned short event, unsigned long param);
    void OnLossOfLock(unsigned short event, unsigned long param);
    void OnRefLinkDown(unsigned short event, unsigned long param);
    void OnBadRefPosition(unsigned short event, unsigned long param);

    OBS::ObserverC m_systemStartObserver;
    OBS::ObserverC m_temperatureObserver;
    OBS::ObserverC m_wakeUpObserver;
    OBS::ObserverC m_dopLimitObserver;
    OBS::ObserverC m_positionTypeObserver;
    OBS::ObserverC m_lossOfLockObserver;
    OBS::ObserverC m_refLinkDownObserver;
    OBS::ObserverC m_badRefPosObserver;
    OBS::ObserverC m_badRefOutPosObserver;
    // The coordinate class and sub-class last seen.
    SDI::PositionC m_lastPosition;
};

} // namespace GBL
