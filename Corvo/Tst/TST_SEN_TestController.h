#pragma once
// The production cycle test: switches the receiver on and off many times on
// its own and checks in each on-period that the measurement engine,
// tracking, positioning, observations, memory devices and ports work,
// writing a plain-text report and keeping its progress in a state file
// across the power cycles. Runs on its own task; the observers and timers
// only queue commands there.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Tst/TST_SEN_CycleTestLog.h"
#include "Tst/TST_SEN_CycleTestState.h"

#include <string>

namespace CDV::MEC {
class MeasEngControllerC;
}
namespace CIO::QX2 {
struct Msg13ComponentME2T;
}
namespace BSS::HAL {
class CommonTestC;
class HardwareControllerC;
}
namespace QSS::HAL {
class CorvoTestC;
class HardwareControllerC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace QCF {
class CorvoConfiguratorC;
}
namespace WUP {
class ControllerC;
}

namespace TST::SEN {

class TestControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID = 37;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    enum ReasonT : unsigned short { REASON_NORMAL = 0, REASON_ERROR = 1, REASON_OFF_KEY = 2, REASON_STOP_COMMAND = 3 };

    struct SettingsT {
        uint16_t totalTestTime; // minutes
        uint16_t cycles;
        uint8_t firstOnTime; // minutes
        uint8_t onTime;
        uint8_t offTime;
        uint32_t logDevice;
    };

    // One instance: a second one is a broken invariant.
    TestControllerC();
    ~TestControllerC() override;
    static TestControllerC* getInstance() { return c_poInstance; }

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        BSS::TSK::GuardC run(m_runLock);
        dispatch(param0, event, param);
    }
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    // Null connections are broken invariants.
    void connect(BSS::HAL::HardwareControllerC* commonHwController);
    void connect(BSS::HAL::CommonTestC* commonTests);
    void connect(QSS::HAL::HardwareControllerC* corvoHwController);
    void connect(QSS::HAL::CorvoTestC* corvoTests);
    void connect(QSC::CorvoSystemControllerC* systemController);
    void connect(QCF::CorvoConfiguratorC* configurator);
    void connect(WUP::ControllerC* wakeUpController);
    void connect(CDV::MEC::MeasEngControllerC* meController);
    void disconnect();

    // Each answers RC_NOTOK while a cycle test runs, unless said otherwise.
    [[nodiscard]] long startTest();
    // Ends a running test ("stop command"); always RC_OK.
    [[nodiscard]] long stopTest();
    // RC_OK passed, RC_NOTOK failed or undecided, RC_NA without state file.
    long getResult();
    [[nodiscard]] long deleteStateFile();
    [[nodiscard]] long deleteLogFile();
    [[nodiscard]] long setLogDevice(uint32_t device);
    [[nodiscard]] long setNumberOfCycles(uint16_t cycles);
    [[nodiscard]] long setFirstOnTime(uint8_t minutes);
    [[nodiscard]] long setOnTime(uint8_t minutes);
    [[nodiscard]] long setOffTime(uint8_t minutes);
    [[nodiscard]] long getSettings(SettingsT& settings);

    bool isTestRunning();
    // The report's path on the log device (the directory may not be there).
    std::string getLogFilePath();

private:
    void handleStart(unsigned short event, unsigned long param);
    void handleBegin(unsigned short event, unsigned long param);
    void handleEnd(unsigned short reason, unsigned long param);
    void handleCycleStop(unsigned short reason, unsigned long param);
    void handleCycleEnd(unsigned short week, unsigned long ms);
    void handleTestDelay(unsigned short event, unsigned long param);
    void handleTemperature(unsigned short event, unsigned long param);
    void handleObservation(unsigned short handle, unsigned long param);
    void handleEngineStatus(unsigned short severity, unsigned long param);
    // The engine's version record; false while the engine has not told it.
    bool readEngineVersion(CIO::QX2::Msg13ComponentME2T& me2);

    void cycleStart();
    void resetRunState();
    void detachCycleEvents();
    void runMemoryTests();
    void runPortTests();
    void writeCycleReport();
    void writeCycleStatistic();
    void recomputeTotalTime();
    bool readTemperature(short& celsius);
    void fail(const std::string& text, uint32_t failureBit);
    // Writes the state file; a failure is printed on the debug output.
    bool saveState();
    // The report's failed line for a state file that could not be written.
    void reportStateNotSaved();
    unsigned long currentCycle() const { return m_state.cyclesExecuted + 1; }

    static TestControllerC* c_poInstance;

    BSS::TSK::CommandTaskC m_task{TASK_ID, QUEUE_LENGTH};
    BSS::TSK::ObserverCmdGenC m_observationObserver;
    BSS::TSK::ObserverCmdGenC m_engineStatusObserver;
    BSS::TSK::TimeServiceRequestC m_cycleEndTimer;
    BSS::TSK::TimeServiceRequestC m_testDelayTimer;
    BSS::TSK::TimeServiceRequestC m_temperatureTimer;

    BSS::HAL::HardwareControllerC* m_commonHw = nullptr;
    BSS::HAL::CommonTestC* m_commonTests = nullptr;
    QSS::HAL::HardwareControllerC* m_corvoHw = nullptr;
    QSS::HAL::CorvoTestC* m_corvoTests = nullptr;
    QSC::CorvoSystemControllerC* m_systemController = nullptr;
    QCF::CorvoConfiguratorC* m_configurator = nullptr;
    WUP::ControllerC* m_wakeUpController = nullptr;
    CDV::MEC::MeasEngControllerC* m_meController = nullptr;

    uint8_t m_testDelay = 60;         // seconds
    uint8_t m_temperaturePeriod = 60; // seconds
    uint32_t m_observationInterval = 50; // ms

    bool m_cycleRunning = false;
    bool m_firstObservationSeen = false;
    bool m_testDelayDone = false;
    bool m_cycleFailed = false;
    uint32_t m_status = 0;
    uint32_t m_failure = 0;
    uint16_t m_ports = 0;
    bool m_synchronisedOnce = false;
    bool m_syncLossReported = false;
    bool m_differenceReported = false;
    BSS::TIM::GpsC m_lastObservation;
    BSS::TIM::GpsC m_cycleStartGps;
    double m_cycleStartDate = 0.0;
    bool m_temperatureAtStart = false;
    bool m_memoryTested = false;
    long m_memoryResults[4] = {}; // by the order of the memory tests
    bool m_portsTested = false;

    // The test's state and report belong to the handler running on the task,
    // which holds this lock; calls of other threads that read or change them
    // take it too (recursive: the handlers make some of those calls).
    BSS::TSK::MutexC m_runLock;
    CycleTestStateC m_state;
    CycleTestLogC m_log;
};

} // namespace TST::SEN
