#pragma once
// The firmware's point of contact for surveying: holds the one occupation
// slot, turns the engine's notifications into calls of the running
// occupation, keeps the real-time output controllers a reference
// occupation switches on, and forwards position and antenna-height
// requests to the status controller and raw-data logging requests to the
// logging control.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "SDI_NexoMdbInterface.h"

#include <array>
#include <cstdint>
#include <vector>

namespace QDV {
struct QDV_DATA;
}
namespace BSS::TSK {
class CommandTaskC;
}
namespace DAT {
class DatManagerC;
}
namespace DAT::MDB {
class MultiMDBControlC;
struct RingBufferStatusDataT;
struct SurveyInfoDataT;
}
namespace CSC {
class RateControllerC;
}
namespace CDV::REL {
class RtmeOutControllerC;
}
namespace POS {
class PositionEngineC;
}
namespace QSC::STA {
class CorvoStatusControllerC;
}

namespace QSC::SVY {

class OccupationC;
class SurveyControllerC;

// The position the engine interpolates for an instant occupation.
class SurveyInterpolPosRequestC : public POS_CTL_CInterpolPosRequest {
public:
    explicit SurveyInterpolPosRequestC(SurveyControllerC& controller) : m_controller(controller) {}

    double GetReqTime() override;
    void NewInterpolPos(const POS_POINT& point, double time) override;
    void InterpolFailed() override;

    void setRequestedTime(double seconds);
    // Takes the available position, if any.
    bool take(POS::PositionC& position, POS::GPSMeasDataC& meas);

private:
    SurveyControllerC& m_controller;
    BSS::TSK::MutexC m_lock;
    double m_time = -1.0;
    bool m_available = false;
    POS::PositionC m_position;
    POS::GPSMeasDataC m_meas;
};

class SurveyControllerC : public BSS::TSK::SysComponentC, public BSS::TSK::CommandC {
public:
    static constexpr unsigned RTME_OUT_SLOTS = 10;

    explicit SurveyControllerC(BSS::TSK::CommandTaskC& task);
    ~SurveyControllerC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    void connect(STA::CorvoStatusControllerC& status);
    void disconnect(STA::CorvoStatusControllerC& status);
    void connect(CSC::RateControllerC& rates);
    void disconnect(CSC::RateControllerC& rates);
    void connect(POS::PositionEngineC& engine);
    void disconnect(POS::PositionEngineC& engine);
    void connect(DAT::DatManagerC& manager);
    void disconnect(DAT::DatManagerC& manager);

    // Forwarded to the status controller; RC_NA (0, null) without one.
    [[nodiscard]] long setPositionRate(unsigned long rate);
    unsigned long getPositionRate();
    [[nodiscard]] long setStaticAntennaHeight(float height, bool vertical);
    [[nodiscard]] long getStaticAntennaHeight(float& height, bool& vertical);
    [[nodiscard]] long setMovingAntennaHeight(float height, bool vertical);
    [[nodiscard]] long getMovingAntennaHeight(float& height, bool& vertical);
    BSS::TSK::SubjectC* getPositionSubject();
    unsigned short getPositionHandleLast(unsigned char kind);
    long getPosition(unsigned short handle, ODM::PositionC* position, SDI::GPSMeasDataImplC* meas);
    long getPosition(unsigned short handle, POS::PositionC* position, POS::GPSMeasDataC* meas);

    // Forwarded to the raw-data logging control; RC_NA (false, null)
    // without a raw-data manager. Those without a slot work on the survey
    // log, slot 10.
    void activateSurvey();
    void deactivateSurvey();
    bool isLoggingRawData();
    [[nodiscard]] long setSurveyInfoData(DAT::MDB::SurveyInfoDataT& info);
    [[nodiscard]] long getSurveyLog(DAT::MDB::SurveyInfoDataT& log);
    [[nodiscard]] long savePointToMdb(ODM::PositionC& position, SDI::GPSMeasDataImplC& meas,
                        SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point, int slot);
    [[nodiscard]] long saveCanceledPointToMdb(int slot);
    // Logs the record's meteo values into the survey's raw-data file.
    [[nodiscard]] long saveNewExtSensorData(QDV::QDV_DATA& record);
    [[nodiscard]] long getNumIntervalObs(unsigned long& count, bool& staticMode);
    [[nodiscard]] long getStaticCycleSlips(unsigned short& l1, unsigned short& l2);
    [[nodiscard]] long getAllObservationCounters(unsigned long& staticTotal, unsigned long& movingTotal);
    [[nodiscard]] long startAutoLogging(int slot);
    [[nodiscard]] long stopAutoLogging(int slot);
    [[nodiscard]] long getAutoLoggingStatus(int slot, unsigned long& count);
    [[nodiscard]] long SetNextManualAutoPoint(int slot, bool request);
    [[nodiscard]] long getRingBufferStatus(int slot, DAT::MDB::RingBufferStatusDataT& status);
    [[nodiscard]] long deleteRingBufferFiles(int slot);
    BSS::TSK::SubjectC* getObsStorageSubject();
    BSS::TSK::SubjectC* getRawDataLoggingSubject();
    BSS::TSK::SubjectC* getLessFiveSatTrackedSubject();
    BSS::TSK::SubjectC* getSubjectAutoLoggingBeep();
    [[nodiscard]] long get5SatsSinceTime(BSS::TIM::GpsC& time);
    // For the occupations: the survey log's indicators and static logging
    // rate (RC_NA without a manager), and whether a regular stop must wait
    // because the survey log runs and has not counted a static epoch yet.
    [[nodiscard]] long getTimeIndicator(SDI::GPSTimeC& time, bool& staticMode);
    [[nodiscard]] long getSatTimeIndicator(SDI::GPSTimeC times[12], bool& staticMode);
    [[nodiscard]] long getSurveyLogRate(unsigned long& rate);
    bool rawDataRefusesStop();

    // The correction outputs a reference occupation switches on: while
    // reference output is active each held output is fed by the engine.
    // RC_NOTOK for null, RC_OVERFLOW when all ten slots are taken.
    long attachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    // RC_NA for null or an output not held.
    long detachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    // The outputs it held, in slot order.
    std::vector<CDV::REL::RtmeOutControllerC*> detachAllRtmeOutControllers();

    [[nodiscard]] long getOccupationIndicatorStatus(float* progress, long* remaining);
    long restartKinematicAmbInit();

    // The occupations' side of the slot; every call under getLock().
    BSS::TSK::MutexC& getLock() { return m_lock; }
    [[nodiscard]] long takeSlot(OccupationC* occupation);
    [[nodiscard]] long freeSlot(OccupationC* occupation);
    [[nodiscard]] long setRunning(OccupationC* occupation, bool running);
    bool holdsSlot(const OccupationC* occupation) const { return m_occupation == occupation; }
    bool isRunning(const OccupationC* occupation) const { return m_occupation == occupation && m_running; }
    void armTimeout(OccupationC* occupation, unsigned long ms);
    void cancelTimeout();
    void armStartTimer(OccupationC* occupation, const BSS::TIM::GpsC& at);
    void cancelStartTimer();
    [[nodiscard]] long setRefOutput(OccupationC* occupation, bool on);
    SurveyInterpolPosRequestC& getInterpolRequest() { return m_interpolRequest; }
    CSC::RateControllerC* getRateController() const { return m_rates; }
    STA::CorvoStatusControllerC* getStatusController() const { return m_status; }

private:
    friend class SurveyInterpolPosRequestC;

    void onStart(unsigned short event, unsigned long param);
    void onPosition(unsigned short handle, unsigned long param);
    void onAmbInit(unsigned short event, unsigned long param);
    void onTimeout(unsigned short event, unsigned long param);
    void onStartTimer(unsigned short event, unsigned long param);
    void onInterpol(unsigned short event, unsigned long param);
    void onObsStored(unsigned short slot, unsigned long staticBit);
    DAT::MDB::MultiMDBControlC* loggingControl();

    BSS::TSK::MutexC m_lock;
    BSS::TSK::CommandTaskC& m_task;
    POS::PositionEngineC* m_engine = nullptr;
    STA::CorvoStatusControllerC* m_status = nullptr;
    CSC::RateControllerC* m_rates = nullptr;
    DAT::DatManagerC* m_datManager = nullptr;
    OccupationC* m_occupation = nullptr;
    bool m_running = false;
    std::array<CDV::REL::RtmeOutControllerC*, RTME_OUT_SLOTS> m_rtmeOut{};
    bool m_refOutput = false;
    // The occupation that armed the time-out; a fire for another is dropped.
    OccupationC* m_timeoutOwner = nullptr;
    SurveyInterpolPosRequestC m_interpolRequest{*this};
    BSS::TSK::ObserverCmdGenC m_positionObserver;
    BSS::TSK::ObserverCmdGenC m_ambInitObserver;
    BSS::TSK::ObserverCmdGenC m_obsStoredObserver;
    BSS::TSK::TimeServiceRequestC m_startTimer;
    BSS::TSK::TimeServiceRequestC m_timeoutTimer;
};

} // namespace QSC::SVY
