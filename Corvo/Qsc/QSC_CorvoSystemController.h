#pragma once
// The receiver firmware's system controller: owns the system-control task
// (48, "tP_SysControl") and, on it, the survey, status and event
// controllers, beside the rate controller; wires them and hands the
// measurement-engine controller to its owners.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Csc/CSC_CommonSystemController.h"
#include "Csc/CSC_RateController.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

namespace QSS::HAL {
class HardwareControllerC;
}

namespace QSC {

class CorvoSystemControllerC : public CSC::CommonSystemControllerC {
public:
    static constexpr unsigned char TASK_ID = 48;
    static constexpr unsigned short QUEUE_LENGTH = 48;

    CorvoSystemControllerC();
    ~CorvoSystemControllerC() override;

    // Links rate, status and survey controllers; cleanup undoes it.
    void init(BSS::TSK::StartModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    CSC::CommonStatusControllerC* getCommonStatusController() override { return &m_statusController; }

    // The survey and event controllers' engine; the status controller's is
    // connected through the common part.
    void connect(POS::PositionEngineC& engine);
    void disconnect(POS::PositionEngineC& engine);
    // The firmware hardware controller, whose LEDs the status controller drives.
    void connect(QSS::HAL::HardwareControllerC& hardware) { m_statusController.connect(hardware); }
    void disconnect(QSS::HAL::HardwareControllerC& hardware) { m_statusController.disconnect(hardware); }
    void connect(QDV::DeviceDataControllerC& store) { m_statusController.connect(store); }
    void disconnect(QDV::DeviceDataControllerC& store) { m_statusController.disconnect(store); }
    using CSC::CommonSystemControllerC::connect;
    using CSC::CommonSystemControllerC::disconnect;

    // Status, event, then rate controller; the rate controller's result.
    long attachMEController(CDV::MEC::MeasEngControllerC* controller);
    // Rate, event, then status controller; the status controller's result.
    long detachMEController(CDV::MEC::MeasEngControllerC* controller);

    // The survey controller, then the status controller take the output,
    // which then runs at the rate controller's observation rates; the
    // status controller's refusal undoes the survey controller's part.
    long attachRtmeOutController(CDV::REL::RtmeOutControllerC* output) override;
    // RC_OK when either held it.
    long detachRtmeOutController(CDV::REL::RtmeOutControllerC* output) override;
    void detachAllRtmeOutControllers() override;

    SVY::SurveyControllerC* getSurveyController() { return &m_surveyController; }
    STA::CorvoStatusControllerC* getCorvoStatusController() { return &m_statusController; }
    EVT::EventControllerC* getEventController() { return &m_eventController; }
    CSC::RateControllerC* getRateController() { return &m_rateController; }
    BSS::TSK::CommandTaskC* getTask() { return &m_task; }

private:
    BSS::TSK::CommandTaskC m_task{TASK_ID, QUEUE_LENGTH};
    SVY::SurveyControllerC m_surveyController{m_task};
    STA::CorvoStatusControllerC m_statusController{m_task};
    EVT::EventControllerC m_eventController{m_task};
    CSC::RateControllerC m_rateController;
};

} // namespace QSC
