#pragma once
// The logging control: eleven logging slots, each with its settings and,
// while it logs, an event recorder on the logging task (id 38). Slot 10 is
// the survey's raw-data log, slots 0..9 are ring buffers that start on
// their own when switched on and enough space is free. It keeps the survey
// information written into the files, the observation statistics of the
// survey log, reserves space for a running ring buffer and is the one entry
// through which the job database saves, reads and updates point records.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Dat/Dat_Mdb/DAT_MDB_ObsStatistics.h"
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"
#include "SDI_NexoMdbInterface.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BSS::HAL {
class HardwareControllerC;
}
namespace CDT {
class DatControllerC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace QSS::HAL {
class HardwareControllerC;
}
namespace QCF {
class CorvoConfiguratorC;
}

namespace DAT::MDB {

class MdbEventRecorderC;
class MultiMDBControlC;

// Lets the memory devices ask how much space a running ring buffer will
// still take.
class RingBufferMemAllocC : public BSS::HAL::SpaceReservationAdapterI {
public:
    explicit RingBufferMemAllocC(MultiMDBControlC* control) : m_control(control) {}
    long getReservedSpace(BSS::HAL::MemDeviceType medium, unsigned long* bytes) override;

private:
    MultiMDBControlC* m_control;
};

struct RingBufferStatusDataT {
    uint8_t files = 0;
    uint8_t dynamicMode = 0;
    uint32_t interval = 0;
    BSS::TIM::GpsC slotStart;
    BSS::TIM::GpsC lastEpoch;
    char fileName[2 * 256] = {};
};

class MultiMDBControlC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned SLOTS = 11;
    static constexpr unsigned char SURVEY_SLOT = 10;
    static constexpr unsigned char TASK_ID = 38;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr unsigned char REFUSED = 255;
    static constexpr long RC_NO_SPACE = 0x200001e;

    MultiMDBControlC();
    ~MultiMDBControlC() override;
    MultiMDBControlC(const MultiMDBControlC&) = delete;
    MultiMDBControlC& operator=(const MultiMDBControlC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    // The walks over the task and the recorders hold the control lock: a
    // log started or stopped meanwhile (from the survey's task or a
    // configuration) waits until the walk is done. Start and stop hold it
    // also over the ring buffers they start and the logs they stop.
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    void setSystemController(QSC::CorvoSystemControllerC* controller) { m_system = controller; }
    void setDataController(CDT::DatControllerC* controller) { m_dataController = controller; }
    void setFirmwareHardwareController(QSS::HAL::HardwareControllerC* hardware) { m_firmwareHardware = hardware; }
    void setConfigurator(QCF::CorvoConfiguratorC* configurator) { m_configurator = configurator; }
    // The space reservation leaves a hardware controller that is replaced.
    void setHardwareController(BSS::HAL::HardwareControllerC* hardware);

    unsigned char startLogging(unsigned char slot);
    [[nodiscard]] long stopLogging(unsigned char slot);
    [[nodiscard]] long startRingBuffer(unsigned char slot);
    long stopRingBuffer(unsigned char slot);
    [[nodiscard]] long applySettings(unsigned char slot);
    [[nodiscard]] long setLogConfig(unsigned char slot, const MdbConfigRecorderC& settings);
    [[nodiscard]] long getLogConfig(unsigned char slot, MdbConfigRecorderC& settings);
    [[nodiscard]] long setRecorderStarted(unsigned char slot, bool started);
    bool isRecorderStarted(unsigned char slot);
    [[nodiscard]] long setAutoLogConfig(unsigned char slot, const MdbConfigRecorderC& settings);
    [[nodiscard]] long startAutoLogging(unsigned char slot);
    [[nodiscard]] long stopAutoLogging(unsigned char slot);
    [[nodiscard]] long requestAutoPoint(unsigned char slot, bool request);
    [[nodiscard]] long getAutoPointCount(unsigned char slot, uint32_t& count);
    [[nodiscard]] long setEventLogInfo(unsigned char slot, uint8_t channel1, uint8_t channel2);
    long setInstrumentId(const char16_t* id);
    long setSurveyInfoData(const SurveyInfoDataT& info);
    long getSurveyInfoData(SurveyInfoDataT& info);
    // The survey information the survey's raw-data log runs under (its
    // name and medium among them): what was set when it started; RC_NA
    // while it does not run.
    [[nodiscard]] long getSurveyLog(SurveyInfoDataT& log);
    bool isEpochLogged(unsigned char slot);
    bool isRawLoggingEnabled(unsigned char slot);
    [[nodiscard]] long getLastPoint(unsigned char slot, ODM::PositionC& position, SDI::GPSMeasDataImplC& meas);
    [[nodiscard]] long storePoint(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);
    [[nodiscard]] long writeCanceledPoint(unsigned char slot);
    [[nodiscard]] long logMeteoData(const MdbExtSensorDataT& data);
    [[nodiscard]] long getTimeIndicator(unsigned char slot, SDI::GPSTimeC& time, bool& staticMode);
    [[nodiscard]] long getNumIntervalObs(unsigned char slot, uint32_t& count, bool& staticMode);
    [[nodiscard]] long getSatTimeIndicator(unsigned char slot, bool l2, bool fromModeStart,
                             SDI::GPSTimeC times[ObsStatisticsC::MAX_COUNT]);
    [[nodiscard]] long getCycleSlips(unsigned char slot, uint16_t& l1, uint16_t& l2);
    [[nodiscard]] long getObservationCounters(unsigned char slot, uint32_t& staticTotal, uint32_t& movingTotal);
    [[nodiscard]] long getRingBufferStatus(unsigned char slot, RingBufferStatusDataT& status);
    [[nodiscard]] long getRingBufferInfo(unsigned char slot, RingBufferStatusDataT& status);
    [[nodiscard]] long deleteRingBufferFiles(unsigned char slot);
    void claimMedium(BSS::HAL::MemDeviceType medium);
    void releaseMedium(BSS::HAL::MemDeviceType medium);
    long getReservedSpace(BSS::HAL::MemDeviceType medium, unsigned long* bytes);

    BSS::TSK::CommandTaskC* getTask() { return &m_task; }
    BSS::TSK::SubjectC* getEpochSubject() { return &m_epochSubject; }
    BSS::TSK::SubjectC* getLoggingStateSubject() { return &m_loggingStateSubject; }
    BSS::TSK::SubjectC* getSatellitesSubject() { return &m_satellitesSubject; }
    BSS::TSK::SubjectC* getPointSubject() { return &m_pointSubject; }
    BSS::TSK::SubjectC* getAutoPointSubject() { return &m_autoPointSubject; }
    ObsStatisticsC* getObsStatistics() { return &m_statistics; }

    // The first control created; null while none exists.
    static MultiMDBControlC* getInstance();

    // The ring buffer's file split time and number of files for a total
    // data interval (continuation flag 1).
    static void ringBufferLayout(uint32_t totalMs, uint32_t& perFileMs, uint8_t& files);

private:
    MdbEventRecorderC* recorderOf(unsigned char slot);
    // Returns once the logging task ran what was queued before and what
    // that queued, so that no queued command of a stopped recorder is left
    // (true also when the task does not run); false on the task itself and
    // once the control's stop has told the task to end. Called with the
    // control lock held. False also when the task's run ends before it
    // reached the barrier (the end dropped it) or had ended when the barrier
    // was posted.
    bool drainTask();
    // The barriers of drainTask, numbered as posted: the logging task notes
    // the last one it reached, and a drain watches the end of the task's run
    // while it waits. A barrier that a drain leaves queued for a next run
    // (posted once the run had ended) names no memory of that drain.
    struct BarriersT final : BSS::TSK::ObserverC {
        void update(unsigned short event, unsigned long param) override;
        std::mutex mutex;
        std::condition_variable changed;
        unsigned long posted = 0;
        unsigned long reached = 0;
    };
    void barrierReached(unsigned short event, unsigned long param);
    // The space the slot's ring buffer would reserve on `medium`: its
    // estimate on its own medium while it is on, 0 elsewhere.
    [[nodiscard]] long reservationOf(unsigned char slot, BSS::HAL::MemDeviceType medium, unsigned long* bytes);
    // Bytes a ring buffer will take with its files, minus what they hold.
    [[nodiscard]] long ringBufferSpace(unsigned char slot, unsigned long* bytes);
    // The path and base name the slot's ring buffer files begin with; false
    // for a medium without a drive.
    [[nodiscard]] bool ringBufferFiles(unsigned char slot, std::string& pattern);

    static int saveCallback(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                            SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);
    static int readCallback(SDI::GPSMeasDataImplC* meas, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);
    static int updateCallback(const SDI::GPSMeasDataImplC* meas,
                              SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);

    BSS::TSK::CommandTaskC m_task{TASK_ID, QUEUE_LENGTH};
    BarriersT m_barriers;
    RingBufferMemAllocC m_adapter{this};
    // Held while recorders are added to or removed from the children and
    // while the children are walked. The logging task never takes it, so a
    // walk or a stopped log that waits for the task can hold it.
    BSS::TSK::MutexC m_controlLock;
    BSS::TSK::MutexC m_slotLock;
    BSS::TSK::SubjectC m_epochSubject;
    BSS::TSK::SubjectC m_loggingStateSubject;
    BSS::TSK::SubjectC m_satellitesSubject;
    BSS::TSK::SubjectC m_pointSubject;
    BSS::TSK::SubjectC m_autoPointSubject;
    ObsStatisticsC m_statistics;
    std::unique_ptr<MdbEventRecorderC> m_recorders[SLOTS];
    // Recorders stopped on the logging task itself, destroyed once the
    // task has worked off their queued commands.
    std::vector<std::unique_ptr<MdbEventRecorderC>> m_retired;
    MdbConfigRecorderC m_settings[SLOTS];
    unsigned m_running = 0;
    QSC::CorvoSystemControllerC* m_system = nullptr;
    CDT::DatControllerC* m_dataController = nullptr;
    BSS::HAL::HardwareControllerC* m_hardware = nullptr;
    QSS::HAL::HardwareControllerC* m_firmwareHardware = nullptr;
    QCF::CorvoConfiguratorC* m_configurator = nullptr;
    SurveyInfoDataT m_survey;
    // The ring buffer whose space is reserved, set by its start once its
    // estimate fits and given back if its logging then does not start (a
    // ring buffer without room leaves it as it was); read by the memory
    // devices' queries beside the starts and stops.
    std::atomic<unsigned char> m_reservedRing{REFUSED};
    bool m_started = false;
};

} // namespace DAT::MDB
