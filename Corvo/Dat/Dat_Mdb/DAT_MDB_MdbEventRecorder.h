#pragma once
// One running raw-data logger of one logging slot: opens the slot's file
// through its writer, writes the header block and turns the notifications
// of the position engine, the status controller and the event controller
// into records on the logging task: epochs at the logging interval by log
// mode, state changes between static and moving, navigation data, antenna,
// reference-station and ambiguity records, external events, points stored
// by the application and auto points. It splits files by time, rotates
// ring-buffer slots and keeps what it wrote in the file's index file, so a
// continued file repeats no ephemeris or almanac.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "ODM_Position.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "SDI_GPSMeasData.h"
#include "SDI_NexoMdbInterface.h"

#include <memory>

class POS_CTL_OBS_PREPROCESSOR;

namespace BSS::HAL {
class HardwareControllerC;
}
namespace BSS::TSK {
class CommandTaskC;
class SubjectC;
}
namespace CDT {
class DatControllerC;
class SimpleIndexedFileC;
}
namespace CSC {
class CommonStatusControllerC;
class RateControllerC;
}
namespace QSC::STA {
class CorvoStatusControllerC;
}
namespace QSC::EVT {
class EventControllerC;
}
namespace QSS::HAL {
class HardwareControllerC;
}
namespace QCF {
class CorvoConfiguratorC;
}

namespace DAT::MDB {

class AutoFileHandlingC;
class MdbAutoLoggerC;
class MdbFileC;
class ObsStatisticsC;

// What a recorder is linked to; any link may be missing in a reduced
// system, and what depends on it is then left out.
struct MdbRecorderLinksT {
    BSS::TSK::SubjectC* positionSubject = nullptr;
    CSC::CommonStatusControllerC* status = nullptr;
    BSS::TSK::MutexC* managerLock = nullptr;
    BSS::HAL::HardwareControllerC* hardware = nullptr;
    QSS::HAL::HardwareControllerC* firmwareHardware = nullptr; // the sensor temperature
    QCF::CorvoConfiguratorC* configurator = nullptr;           // the firmware versions
    CDT::DatControllerC* dataController = nullptr;
    QSC::EVT::EventControllerC* events = nullptr;
    CSC::RateControllerC* rates = nullptr;
    ObsStatisticsC* statistics = nullptr; // the survey log only
    BSS::TSK::SubjectC* epochSubject = nullptr;
    BSS::TSK::SubjectC* loggingStateSubject = nullptr;
    BSS::TSK::SubjectC* satellitesSubject = nullptr;
    BSS::TSK::SubjectC* pointSubject = nullptr;
    BSS::TSK::SubjectC* autoPointSubject = nullptr;
    unsigned char slot = 0;
};

class MdbEventRecorderC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr uint8_t STATE_MOVING = 0;
    static constexpr uint8_t STATE_STATIC = 1;
    static constexpr uint8_t STATE_NONE = 255;
    static constexpr unsigned RING_SLOTS = 60;

    MdbEventRecorderC(BSS::TSK::CommandTaskC* task, const MdbConfigRecorderC& settings, const MdbRecorderLinksT& links,
                      const SurveyInfoDataT& survey);
    ~MdbEventRecorderC() override;
    MdbEventRecorderC(const MdbEventRecorderC&) = delete;
    MdbEventRecorderC& operator=(const MdbEventRecorderC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    void init(BSS::TSK::StartModeT mode) override;
    // Queues the start command: logging begins on the logging task.
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    void applySettings(const MdbConfigRecorderC& settings);
    [[nodiscard]] long startAutoLogging(const MdbConfigRecorderC& settings);
    [[nodiscard]] long stopAutoLogging();
    [[nodiscard]] long updateAutoLogging(const MdbConfigRecorderC& settings);
    void requestAutoPoint(bool request);

    [[nodiscard]] long storePoint(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point);
    [[nodiscard]] long writeCanceledPoint();
    [[nodiscard]] long writeExtSensorData(const MdbExtSensorDataT& data);

    BSS::TIM::GpsC getFirstLoggedEpochTime();
    BSS::TIM::GpsC getLastLoggedEpochTime();
    BSS::TIM::GpsC getSlotStartTime();
    BSS::TIM::GpsC getLastEpochTime();
    [[nodiscard]] long getLastPoint(ODM::PositionC& position, SDI::GPSMeasDataImplC& meas);
    uint32_t getAutoPointCount();
    bool isEpochLogged();
    bool isRawLoggingEnabled();
    bool isAutoPointRequested();
    void getBaseName(char* out);
    // The survey information and medium the recorder was started with; it
    // keeps them until it stops.
    const SurveyInfoDataT& getSurveyInfo() const { return m_survey; }
    // Base, "." and extension of the file being written.
    void getFileName(char* out);

private:
    void startCommand(unsigned short event, unsigned long param);
    void beginLogging();
    void setLoggingInterval();
    void attachObservers();
    void detachObservers();
    bool storageAvailable();
    void openIndexFile(bool firstRingFile);
    void storeIndex(unsigned short slot, unsigned short length, const void* data);
    void writeHeaderBlock(bool newFile, const BSS::TIM::GpsC& time);
    void writeEphemerides();
    void writeEphemerisOf(uint8_t prn, int16_t issue);
    void writeAlmanacIfNew();
    void writeRefStationIfChanged(bool always);
    void writeEventDescriptions();
    void writeAntenna();
    void fillEquipment(MdbEquipmentT& equipment);
    void fillDeviceStatus(MdbDeviceStatusT& status);
    bool splitDue(const POS_OBSERVATION& epoch);
    void nextFile(const POS_OBSERVATION& epoch);
    void nextRingSlot(const POS_OBSERVATION& epoch);
    // After the writer was asked for the next file: `changed` when it opened
    // one, else it goes on in the file it came from.
    void beginNextFile(bool changed, const BSS::TIM::GpsC& time);
    void closeCurrentFile(const POS_OBSERVATION& epoch);
    void openedNextFile(const BSS::TIM::GpsC& time);
    void observationState(const POS_OBSERVATION& epoch);
    void logEpoch(const POS_OBSERVATION& epoch);
    void statisticsAndRate(const POS_OBSERVATION& epoch, bool written);
    void writeStateChangePoint(const POS_OBSERVATION& epoch);
    void writeReferenceOutPoint(const POS_OBSERVATION& epoch);
    void storeSlotStartTime(const BSS::TIM::GpsC& time);

    void onObservation(unsigned short handle, unsigned long param);
    void onEphemeris(unsigned short prn, unsigned long issue);
    void onAlmanac(unsigned short event, unsigned long param);
    void onAntenna(unsigned short event, unsigned long param);
    void onAmbInit(unsigned short event, unsigned long param);
    void onTimeZone(unsigned short event, unsigned long param);
    void onRefStation(unsigned short event, unsigned long param);
    void onRefObservation(unsigned short event, unsigned long param);
    void onAntennaHeight(unsigned short event, unsigned long param);
    void onEventDescription(unsigned short event, unsigned long param);
    void onExtEvent(unsigned short handle, unsigned long input);
    void onDeviceData(unsigned short key, unsigned long param);
    // The status controller as the one that reaches the external sensors'
    // store; null otherwise.
    QSC::STA::CorvoStatusControllerC* sensorStatus() const;
    void onAutoPosition(unsigned short handle, unsigned long second);

    BSS::TSK::CommandTaskC* m_task;
    MdbConfigRecorderC m_settings;
    MdbRecorderLinksT m_links;
    SurveyInfoDataT m_survey;
    std::unique_ptr<MdbFileC> m_file;
    std::unique_ptr<CDT::SimpleIndexedFileC> m_index;
    std::unique_ptr<POS_CTL_OBS_PREPROCESSOR> m_preprocessor;
    bool m_preprocessorOk = false;
    std::unique_ptr<MdbAutoLoggerC> m_autoLogger;
    std::unique_ptr<AutoFileHandlingC> m_autoFiles;
    BSS::UTI::RateNodeC m_rateNode;
    BSS::UTI::RateNodeC m_autoRateNode;
    bool m_rateAttached = false;
    bool m_autoRateAttached = false;

    enum ObserverT {
        OBS_OBSERVATION, OBS_EPHEMERIS, OBS_ALMANAC, OBS_ANTENNA, OBS_AMB_INIT, OBS_TIME_ZONE, OBS_REF_POSITION,
        OBS_REF_PARAMETERS, OBS_REF_OBSERVATION, OBS_ANTENNA_HEIGHT, OBS_EVENT_DESCRIPTION, OBS_EXT_EVENT,
        OBS_DEVICE_DATA, OBSERVER_COUNT
    };
    BSS::TSK::ObserverCmdGenC m_observers[OBSERVER_COUNT];
    BSS::TSK::ObserverCmdGenC m_autoObserver;

    // State of a logging run, under m_stateLock.
    BSS::TSK::MutexC m_stateLock;
    BSS::TSK::MutexC m_autoLock;
    BSS::TSK::MutexC m_pointLock;
    uint32_t m_interval = 0;
    BSS::TIM::GpsC m_firstLogged;
    BSS::TIM::GpsC m_lastLogged;
    bool m_firstEpochPending = true;
    BSS::TIM::GpsC m_lastEpochTime;      // E: own time
    BSS::TIM::GpsC m_lastPeriodStart;    // E: period start
    bool m_lastEpochKnown = false;
    uint8_t m_state = STATE_NONE;        // S
    uint8_t m_lastStatic = STATE_NONE;   // F
    bool m_newFile = false;
    bool m_pointStored = false;
    unsigned char m_fileChange = 0;
    bool m_windowOpen = false;
    BSS::TIM::GpsC m_windowStart;
    int64_t m_lastReference = 0;         // R, PC clock in ms
    bool m_ratePending = false;
    bool m_staticBegan = false;
    bool m_movingBegan = false;
    int64_t m_splitInterval = -1;
    bool m_splitDeferred = false;
    bool m_fewSatsArmed = false;
    uint16_t m_ephemerisWeek[POS_MAX_PRN] = {};
    uint32_t m_ephemerisToe[POS_MAX_PRN] = {};
    bool m_ephemerisKnown[POS_MAX_PRN] = {};
    BSS::TIM::GpsC m_almanacTime;
    bool m_almanacKnown = false;
    POS_REF_POINT m_refPoint{};
    POS_REF_PARAMETERS m_refParameters{};
    bool m_refKnown = false;
    BSS::TIM::GpsC m_slotTimes[RING_SLOTS];
    uint8_t m_currentSlot = 0;
    uint8_t m_oldestSlot = 0;
    unsigned m_slotsInUse = 1;
    bool m_slotTimePending = false;
    bool m_advanceOldest = false;
    uint32_t m_storedSerial = 0;
    bool m_serialKnown = false;
    ODM::PositionC m_lastPosition;
    SDI::GPSMeasDataImplC m_lastMeas;
    bool m_hasLastPoint = false;
    char16_t m_lastPointId[17] = {};
    uint32_t m_autoPoints = 0;
    bool m_epochLogged = false;
    bool m_rawLogging = false;
    bool m_autoRequest = false;
    unsigned long m_lastFreeSpace = 0;
    bool m_logging = false;
    bool m_stopped = false; // a start command still queued then does nothing
};

} // namespace DAT::MDB
