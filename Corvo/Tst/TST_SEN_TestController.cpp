/*
 * Runs the production cycle test, which spans many restarts of the system. handleBegin() sets a
 * flag in the NV RAM, stores a fresh state and shuts down; at each later start handleStart() finds
 * the flag and cycleStart() arms the timers and observers of one cycle. handleCycleStop() stores
 * the outcome and either requests a reboot for the next cycle or queues handleEnd(), which writes
 * the verdict and clears the flag. Progress lives in m_state and its file, while the run flags and
 * the status, failure and port words belong to one cycle.
 */
#include "Tst/TST_SEN_TestController.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoTest.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Wup/WUP_Controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace TST::SEN {

namespace {

using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

constexpr double MINUTES_PER_DAY = 1440.0;
// Printed in the report head as 123456 when the serial number cannot be read.
constexpr unsigned long DEFAULT_SERIAL = 0x1E240;
// Matches the range of the state's temperature table. Values beyond it must not reach
// CycleTestStateC::temperature(), which indexes without a check.
constexpr int TEMPERATURE_LIMIT = 75;
constexpr const char* DASHES = "--------------------------------------------------------------------------------";
constexpr const char* BOX_LINE = "+------------------------------------------------------------------------------+";
constexpr const char* STATE_NOT_SAVED = "Cycle test state file not written";
constexpr const char* EMPTY_BOX = "|                                                                              |";

// Status word bits.
constexpr uint32_t ST_CYCLE_STARTED = 0x1, ST_VERSION = 0x2, ST_ALMANAC = 0x4, ST_TRACKING = 0x8,
                   ST_POSITION = 0x10, ST_ENGINE_STATUS = 0x20, ST_OBSERVATIONS = 0x40, ST_MEMORY = 0x80,
                   ST_CYCLE_COUNT = 0x100, ST_PORTS = 0x200, ST_OBSERVATION = 0x1000000,
                   ST_SYNCHRONISED = 0x2000000, ST_ENGINE_STATUS_RECEIVED = 0x4000000;
// Failure word bits.
constexpr uint32_t FL_NO_STATUS = 0x1, FL_ENGINE_ERROR = 0x2, FL_BAD_ALMANAC = 0x4, FL_NO_OBSERVATION = 0x8, FL_DIFFERENCE = 0x10, FL_SYNC_LOST = 0x20,
                   FL_NO_TRACKING = 0x40, FL_NO_POSITION = 0x80, FL_BAD_FIRMWARE = 0x100, FL_NO_VERSION = 0x200,
                   FL_CYCLE_COUNT = 0x10000000, FL_LATE = 0x20000000, FL_PORT = 0x40000000;
constexpr unsigned char POSITION_AVAILABLE = 3;
// The engine's status word bit of a bad almanac.
constexpr uint32_t ME_STATUS_BAD_ALMANAC = 0x40000;
// A missing engine version is asked for once more after this wait.
constexpr long VERSION_RETRY_MS = 10000;

// The engine's version record by the names the engine gives its fields (the
// decoder keeps them in record order: model, serial number, hardware
// platform, a spare byte, hardware and processor revisions, firmware
// version, revision, build and type, boot code version, revision, build and
// type, compilation year, month, day, hour, minute and second).
struct EngineVersionT {
    char model[17];
    unsigned hardwarePlatform;
    unsigned hardwareRevision;
    unsigned firmwareVersion;
    unsigned firmwareRevision;
    unsigned firmwareBuild;
    unsigned firmwareType;
    unsigned year;
    unsigned month;
    unsigned day;

    explicit EngineVersionT(const CIO::QX2::Msg13ComponentME2T& r)
        : hardwarePlatform(r.uiValue1), hardwareRevision(r.unValue3), firmwareVersion(r.uiValue5),
          firmwareRevision(r.unValue6), firmwareBuild(r.unValue7), firmwareType(r.uiValue8), year(r.auiTail[1]),
          month(r.auiTail[2]), day(r.auiTail[3])
    {
        // The record's 16 model bytes need not hold a terminator, so the seventeenth is added
        // here.
        std::memcpy(model, r.auiRaw, 16);
        model[16] = '\0';
    }
    // Versions from 2.110 build 1 or 13 on.
    bool isValidFirmware() const
    {
        // Examples: 2.110 build 13, 2.111 with any build and 3.0 are valid, while 2.110 build 5
        // and 2.109 are not.
        return firmwareVersion > 2 || (firmwareVersion == 2 && firmwareRevision > 110) ||
               (firmwareVersion == 2 && firmwareRevision == 110 && (firmwareBuild == 1 || firmwareBuild == 13));
    }
    // " S<n>", " B<n>", " D<n>" or " A<n>" for the release kinds 2 to 5.
    std::string release() const
    {
        // The letter is picked by type - 2: type 3 with build 7 gives " B7". Other types give an
        // empty string, so the version stands alone in the report.
        static constexpr char KINDS[] = "SBDA";
        if (firmwareType < 2 || firmwareType > 5) {
            return {};
        }
        return std::string(" ") + KINDS[firmwareType - 2] + std::to_string(firmwareBuild);
    }
};
constexpr unsigned char OBSERVATION_SYNCHRONISED = 0x02;

// The memory tests in their order, with their words' bits and report texts.
struct MemoryDeviceT {
    BSS::HAL::MemDeviceType device;
    uint32_t notAvailable; // status
    uint32_t noMemory;     // status
    uint32_t failed;       // failure
    bool checked;          // "not available" is a failed check (else a plain line)
    const char* test;
    const char* notAvailableText;
    const char* noMemoryText;
};
// The position in this table is also the index into m_memoryResults: runMemoryTests() fills it and
// writeCycleReport() reads it back, so both depend on the same order.
constexpr MemoryDeviceT MEMORY_DEVICES[4] = {
    {BSS::HAL::MEM_RAMDISK, 0x10000000, 0x100000, 0x1000000, true, "System memory test", "System memory not available",
     "No free system memory available"},
    {BSS::HAL::MEM_FLASH, 0x20000000, 0x200000, 0x2000000, true, "Application memory test",
     "Application memory not available", "No free application memory available"},
    {BSS::HAL::MEM_CFCARD, 0x40000000, 0x400000, 0x4000000, false, "External CF-Card test",
     "No external CF-Card available", "No external CF-Card available"},
    {BSS::HAL::MEM_INTERNAL, 0x80000000, 0x800000, 0x8000000, false, "Internal memory test",
     "No internal memory card available", "No free internal memory available"},
};

// The port groups P1, P2, P3 and RX: four bits each of the port word.
constexpr const char* PORT_GROUPS[4] = {"P1", "P2", "P3", "RX"};
// Shifted by four bits per group: a serial error on P2 is 0x4 << 4 = 0x40, a one-wire error on RX
// is 0x2 << 12 = 0x2000.
constexpr uint16_t PORT_IO_LINE = 0x1, PORT_ONE_WIRE = 0x2, PORT_SERIAL = 0x4;

// In days, so that a difference of two values times MINUTES_PER_DAY gives minutes.
double localNow()
{
    BSS::TIM::ModJulC now;
    now.setFromLocalTime();
    return now.getDate();
}

BSS::TIM::YmdhmsC localDate(double date)
{
    // The date already is local time, as localNow() delivers it, and has to be marked as such
    // before it is split into its parts.
    BSS::TIM::ModJulC mjd(date);
    mjd.setTimeBase(BSS::TIM::TB_LOCAL);
    return BSS::TIM::YmdhmsC(mjd);
}

BSS::TIM::GpsC afterMinutes(const BSS::TIM::GpsC& time, long minutes)
{
    // The LL suffix makes the product 64 bits wide even where long has 32.
    return BSS::TIM::GpsC::fromTotalMs(time.getTotalMs() + minutes * 60000LL);
}

void panicIfNull(const void* pointer, const char* condition)
{
    if (pointer == nullptr) {
        SYS_PANIC(condition, 0, 0);
    }
}

} // namespace

TestControllerC* TestControllerC::c_poInstance = nullptr;

TestControllerC::TestControllerC()
{
    // A second instance panics and does not take over the pointer, which the destructor clears
    // only for its owner.
    if (c_poInstance != nullptr) {
        SYS_PANIC("c_poInstance == NULL", 0, 0);
    } else {
        c_poInstance = this;
    }
    // The defaults give 30 + 31 * (4 + 10) = 464 minutes in total.
    m_state.numberOfCycles = 32;
    m_state.firstOnTime = 30;
    m_state.onTime = 4;
    m_state.offTime = 10;
    m_state.logDevice = 0;
    recomputeTotalTime();
    // Both observers are given m_task, the task that also serves the timers and the queued
    // requests.
    m_observationObserver.setProperties(&TestControllerC::handleObservation, &m_task, this);
    m_engineStatusObserver.setProperties(&TestControllerC::handleEngineStatus, &m_task, this);
    addComponent(&m_task);
}

TestControllerC::~TestControllerC()
{
    // Timers and observers refer to m_task and to this object, so they are detached before the
    // task is removed.
    resetRunState();
    removeComponent(&m_task);
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
}

void TestControllerC::connect(BSS::HAL::HardwareControllerC* p) { panicIfNull(p, "&roCommonHwController != 0"); m_commonHw = p; }
void TestControllerC::connect(BSS::HAL::CommonTestC* p) { panicIfNull(p, "&roCommonTests != 0"); m_commonTests = p; }
void TestControllerC::connect(QSS::HAL::HardwareControllerC* p) { panicIfNull(p, "&roCorvoHwController != 0"); m_corvoHw = p; }
void TestControllerC::connect(QSS::HAL::CorvoTestC* p) { panicIfNull(p, "&roCorvoTests != 0"); m_corvoTests = p; }
void TestControllerC::connect(QSC::CorvoSystemControllerC* p)
{
    panicIfNull(p, "&rpoCorvoSystemController != 0");
    m_systemController = p;
}
void TestControllerC::connect(QCF::CorvoConfiguratorC* p) { panicIfNull(p, "&rpoCorvoConfigurator != 0"); m_configurator = p; }
void TestControllerC::connect(WUP::ControllerC* p) { panicIfNull(p, "&rpoWupController != 0"); m_wakeUpController = p; }
void TestControllerC::connect(CDV::MEC::MeasEngControllerC* p) { panicIfNull(p, "&roMEController != 0"); m_meController = p; }

void TestControllerC::disconnect()
{
    // Events are cut off before the pointers go, so that no handler is set off for a controller
    // without its partners. The methods here check these pointers for null before use.
    resetRunState();
    m_commonHw = nullptr;
    m_commonTests = nullptr;
    m_corvoHw = nullptr;
    m_corvoTests = nullptr;
    m_systemController = nullptr;
    m_configurator = nullptr;
    m_wakeUpController = nullptr;
    m_meController = nullptr;
}

bool TestControllerC::isTestRunning()
{
    // The flag is held in the NV RAM and not in a member, so the answer outlasts the power cycles
    // of the test. Without the Corvo hardware controller no test counts as running.
    return m_corvoHw != nullptr && m_corvoHw->getNvRamController()->isCycleTestRunning();
}

std::string TestControllerC::getLogFilePath()
{
    // deleteLogFile() calls this with m_runLock already held, so the lock has to allow the same
    // thread to take it again.
    BSS::TSK::GuardC run(m_runLock);
    const char* drive = nullptr;
    switch (m_state.logDevice) {
    case 1: drive = BSS::HAL::PathMapC::getTrueFFsPath(); break;
    case 2: drive = BSS::HAL::PathMapC::getCFCardPath(); break;
    case 3: drive = BSS::HAL::PathMapC::getInternalMemoryPath(); break;
    case 4: drive = BSS::HAL::PathMapC::getTsfsPath(); break;
    // Any other number, including the default 0, selects the RAM disk.
    default: drive = BSS::HAL::PathMapC::getRamDiskPath(); break;
    }
    unsigned long serial = 0;
    char name[32];
    if (m_commonHw != nullptr && m_commonHw->getNvRamController()->getSerialNo(&serial) == RC_OK) {
        // Padded to six digits: serial number 4711 gives "T_004711.log". Every cycle builds the
        // path anew and appends to that file, which is why the log device must not change while a
        // test runs.
        std::snprintf(name, sizeof name, "T_%6.6lu.log", serial);
    } else {
        std::snprintf(name, sizeof name, "T_xxxxxx.log");
    }
    return std::string(drive) + "Data/" + name;
}

void TestControllerC::recomputeTotalTime()
{
    // The first on time, then one off and one on time for each further cycle; the off time after
    // the last cycle is not counted. Must be called after each change of these settings, since
    // handleCycleStop() compares the elapsed time with the result.
    m_state.totalTestTime = static_cast<uint16_t>(m_state.firstOnTime + (m_state.numberOfCycles - 1) *
                                                                           (m_state.onTime + m_state.offTime));
}

long TestControllerC::startTest()
{
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    // Returns whether the request was queued. The test itself begins later, in handleBegin() on
    // the task.
    return m_task.requestExecution(&TestControllerC::handleBegin, this, 0, 0);
}

long TestControllerC::stopTest()
{
    // With no test running there is nothing to stop, which counts as success. Otherwise the result
    // tells whether handleEnd() was queued, not that the test has ended.
    return isTestRunning() ? m_task.requestExecution(&TestControllerC::handleEnd, this, REASON_STOP_COMMAND, 0) : RC_OK;
}

long TestControllerC::getResult()
{
    // Read into a separate object, so that the settings in m_state stay untouched. A missing and
    // an incomplete file both give RC_NA.
    CycleTestStateC stored;
    if (isTestRunning()) {
        return RC_NOTOK; // undecided until the end
    }
    if (stored.read() != RC_OK) {
        return RC_NA;
    }
    return stored.testFailed ? RC_NOTOK : RC_OK;
}

long TestControllerC::deleteStateFile()
{
    BSS::TSK::GuardC run(m_runLock); // a test that begins meanwhile writes the file
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    return std::remove(CycleTestStateC::getFilePath().c_str()) == 0 ? RC_OK : RC_NA;
}

long TestControllerC::deleteLogFile()
{
    BSS::TSK::GuardC run(m_runLock); // a test that begins meanwhile opens the file
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    return std::remove(getLogFilePath().c_str()) == 0 ? RC_OK : RC_NA;
}

long TestControllerC::setLogDevice(uint32_t device)
{
    BSS::TSK::GuardC run(m_runLock);
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    // Not checked here; getLogFilePath() maps unknown numbers to the RAM disk.
    m_state.logDevice = device;
    return RC_OK;
}

long TestControllerC::setNumberOfCycles(uint16_t cycles)
{
    BSS::TSK::GuardC run(m_runLock);
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    // At least two cycles, so that the total time covers one off time and a restart.
    m_state.numberOfCycles = cycles < 2 ? 2 : cycles;
    recomputeTotalTime();
    return RC_OK;
}

long TestControllerC::setFirstOnTime(uint8_t minutes)
{
    BSS::TSK::GuardC run(m_runLock);
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    // A cycle must outlast the delay before its tests.
    const uint8_t least = static_cast<uint8_t>(m_testDelay / 60 + 1);
    // The delay is in seconds and the division rounds down: a delay of 90 gives a least time of 90
    // / 60 + 1 = 2 minutes, one of exactly 60 also gives 2.
    m_state.firstOnTime = minutes < least ? least : minutes;
    recomputeTotalTime();
    return RC_OK;
}

long TestControllerC::setOnTime(uint8_t minutes)
{
    BSS::TSK::GuardC run(m_runLock);
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    const uint8_t least = static_cast<uint8_t>(m_testDelay / 60 + 1);
    // Same lower limit as for the first on time, because the tests run in every cycle that lasts
    // to its end.
    m_state.onTime = minutes < least ? least : minutes;
    recomputeTotalTime();
    return RC_OK;
}

long TestControllerC::setOffTime(uint8_t minutes)
{
    BSS::TSK::GuardC run(m_runLock);
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    // Zero is accepted: the next start is then requested for the moment the on time ends.
    m_state.offTime = minutes;
    recomputeTotalTime();
    return RC_OK;
}

long TestControllerC::getSettings(SettingsT& settings)
{
    BSS::TSK::GuardC run(m_runLock);
    if (isTestRunning()) {
        return RC_NOTOK;
    }
    // In the member order of SettingsT, which this list depends on.
    settings = {m_state.totalTestTime, m_state.numberOfCycles, m_state.firstOnTime, m_state.onTime, m_state.offTime,
                m_state.logDevice};
    return RC_OK;
}

void TestControllerC::start(BSS::TSK::StartModeT mode)
{
    // The container is started first, with m_task among its components; handleStart() then runs on
    // the task instead of the caller's thread.
    SysComponentContainerC::start(mode);
    SYS_PANIC_UNLESS_OK(m_task.requestExecution(&TestControllerC::handleStart, this, 0, 0)); // the queue is empty at start
}

void TestControllerC::stop(BSS::TSK::StopModeT mode)
{
    unsigned char system = 0;
    // A running test is ended here only if the EFI reports this bit. Otherwise the flag stays set
    // and the next start goes on with the next cycle.
    if (isTestRunning() && m_commonHw != nullptr &&
        m_commonHw->getEFIController()->GetSystemStatus(&system) == RC_OK && (system & 0x04) != 0) {
        // handleEnd() is called directly and not queued, so it runs on the stopping thread and
        // needs the lock that guards the run.
        BSS::TSK::GuardC run(m_runLock);
        handleEnd(REASON_OFF_KEY, 0);
    }
    // The task may still be working on the report: only the events that
    // would reach it are taken away here, the rest once it has ended.
    detachCycleEvents();
    SysComponentContainerC::stop(mode);
}

void TestControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    // Does what stop() left open: the log is closed and the run flags are cleared.
    resetRunState();
    SysComponentContainerC::cleanup(mode);
}

void TestControllerC::detachCycleEvents()
{
    m_observationObserver.detach();
    m_engineStatusObserver.detach();
    m_cycleEndTimer.detach();
    m_testDelayTimer.detach();
    m_temperatureTimer.detach();
}

void TestControllerC::resetRunState()
{
    // Events go first, so that none is delivered for a half-cleared run. m_state and the status
    // words are left alone, the latter being cleared by cycleStart(). Calling this repeatedly does
    // no harm, and several paths do.
    detachCycleEvents();
    m_cycleRunning = false;
    m_firstObservationSeen = false;
    m_testDelayDone = false;
    m_cycleFailed = false;
    m_synchronisedOnce = false;
    m_syncLossReported = false;
    m_differenceReported = false;
    m_memoryTested = false;
    m_portsTested = false;
    m_log.close();
}

bool TestControllerC::readTemperature(short& celsius)
{
    return m_corvoHw != nullptr && m_corvoHw->getTemperature(celsius) == RC_OK;
}

void TestControllerC::fail(const std::string& text, uint32_t failureBit)
{
    // A failure has three traces: the line in the report, the bit in the failure word printed at
    // the cycle's end, and m_cycleFailed, which decides the cycle's result. m_log.check() with
    // false leaves only the first.
    m_log.check(text, false);
    m_failure |= failureBit;
    m_cycleFailed = true;
}

bool TestControllerC::saveState()
{
    // The failure is just printed here, because the report may not be open yet; the caller passes
    // it on with reportStateNotSaved().
    if (m_state.write() == RC_OK) {
        return true;
    }
    std::printf("E: cycle test state not written to %s\n", CycleTestStateC::getFilePath().c_str());
    return false;
}

void TestControllerC::reportStateNotSaved()
{
    m_log.check(STATE_NOT_SAVED, false);
    // Makes the cycle fail without a bit of its own in the failure word.
    m_cycleFailed = true;
}

void TestControllerC::handleStart(unsigned short, unsigned long)
{
    resetRunState();
    // The flag alone decides: set, this start belongs to a test and a cycle begins; clear, the
    // system starts normally.
    if (isTestRunning()) {
        cycleStart();
    }
}

void TestControllerC::handleBegin(unsigned short, unsigned long)
{
    std::printf("Cycle Test Begin\n");
    if (m_wakeUpController != nullptr) {
        m_wakeUpController->getDataManager()->deleteAllWakeUpSessions();
    }
    std::remove((std::string(BSS::HAL::PathMapC::getCFCardPath()) + "dbg/cycletst.qx2").c_str());
    if (m_corvoHw != nullptr) {
        // From here on the setters refuse changes, and the next start of the system runs a cycle.
        m_corvoHw->getNvRamController()->setCycleTestRunningFlag(true);
    }
    const double now = localNow();
    m_state.testStart = m_state.lastCycleEvent = now;
    m_state.cyclesExecuted = 0;
    // A preliminary verdict: a test that never reaches handleEnd() must not read as passed.
    // handleEnd() replaces it.
    m_state.testFailed = true;
    m_state.someCycleFailed = false;
    m_state.clearStatistics();
    // Stored before the log is opened, so the outcome is kept and reported once the head is
    // written.
    const bool saved = saveState();

    char sensor[64] = "-";
    if (m_configurator != nullptr) {
        m_configurator->getSensorTypeProperties()->getSensorType(sensor);
    }
    unsigned long serial = 0;
    if (m_commonHw == nullptr || m_commonHw->getNvRamController()->getSerialNo(&serial) != RC_OK) {
        serial = DEFAULT_SERIAL;
    }
    char procBoard[64] = "-";
    char efiBoard[64] = "-";
    unsigned char major = 0;
    unsigned char minor = 0;
    bool efiKnown = false;
    if (m_commonHw != nullptr) {
        m_commonHw->getFlashController()->getProcBoardNo(procBoard);
        BSS::HAL::EFIControllerC* efi = m_commonHw->getEFIController();
        const bool revision = efi->GetSWRevision(&major, &minor) == RC_OK;
        char board[64] = {};
        // Asked for only after the revision was read, and into a buffer of its own, so that a
        // failed call leaves the "-" in efiBoard. If the revision is known but the board number is
        // not, the report shows "-" with the real version.
        efiKnown = revision && efi->getBoardNo(board) == RC_OK;
        if (efiKnown) {
            std::snprintf(efiBoard, sizeof efiBoard, "%s", board);
        } else if (!revision) {
            major = minor = 0;
        }
    }

    CIO::QX2::Msg13ComponentME2T engine{};
    bool engineKnown = readEngineVersion(engine);
    if (!engineKnown) {
        // Blocks this task for the whole wait, so other requests to it are served afterwards.
        BSS::TSK::TaskC::delay(VERSION_RETRY_MS);
        engineKnown = readEngineVersion(engine);
    }

    const BSS::TIM::YmdhmsC date = localDate(now);
    // Starts a new file, while cycleStart() and handleEnd() append to it.
    m_log.open(getLogFilePath(), false);
    m_log.write("%s\r\n%s\r\n", BOX_LINE, EMPTY_BOX);
    m_log.write("|                         CYCLE TEST SYSTEM GPS Zento                          |\r\n");
    m_log.write("%s\r\n%s\r\n", EMPTY_BOX, BOX_LINE);
    m_log.write("|   Serial No: %06lu                                       Date: %02d.%02d.%04d   |\r\n", serial,
                date.day, date.month, date.year);
    m_log.write("%s\r\n\r\n", BOX_LINE);
    m_log.write("    Type     : %s\r\n", sensor);
    m_log.write("    ProcBoard: %s / Boot V%d.%d.%d / FW V%d.%d.%d\r\n", procBoard, 0, 0, 0, 0, 0, 0);
    m_log.write("    EFI      : %s / FW V%X.%X\r\n", efiBoard, major, minor);
    if (engineKnown) {
        const EngineVersionT v(engine);
        m_log.write("    ME2      : %s / HW P%d, V%d / FW V%d.%d%s (%02d.%02d.%02d)\r\n", v.model, v.hardwarePlatform,
                    v.hardwareRevision, v.firmwareVersion, v.firmwareRevision, v.release().c_str(), v.day, v.month,
                    v.year);
    } else {
        m_log.write("    ME2      : - / - / -\r\n");
    }
    m_log.write("\r\n\r\n");
    // Read again, because the wait for the engine version may have passed since `now` was taken.
    const BSS::TIM::YmdhmsC clock = localDate(localNow());
    m_log.write("%02d:%02d:%02d Test activated (%02d.%02d.%04d)\r\n", clock.hour, clock.minute, clock.second, clock.day,
                clock.month, clock.year);
    if (!saved) {
        reportStateNotSaved();
    }
    m_log.flush();
    // Closed before the shutdown is requested. The first cycle runs at the next start of the
    // system, through handleStart().
    m_log.close();
    std::printf("Stop system by Test-Controller (begin of cycle test) ...\n");
    if (m_commonHw != nullptr) {
        m_commonHw->requestShutdown(0);
    }
}

void TestControllerC::cycleStart()
{
    const uint32_t logDevice = m_state.logDevice;
    // A failed read() changes nothing in m_state, so the test begins again at its first cycle with
    // the settings in memory.
    if (m_state.read() != RC_OK) {
        const double now = localNow();
        m_state.testStart = m_state.lastCycleEvent = now;
        m_state.cyclesExecuted = 0;
        m_state.clearStatistics();
        m_state.testFailed = true;
        m_state.logDevice = logDevice;
    }
    const unsigned long cycle = currentCycle();
    std::printf("Cycle %lu/%u started\n", cycle, m_state.numberOfCycles);
    short temperature = 0;
    m_temperatureAtStart = readTemperature(temperature);

    const double now = localNow();
    bool late = false;
    double sinceLast = 0.0;
    if (m_state.cyclesExecuted == 0) {
        m_state.testStart = now;
    } else {
        sinceLast = (now - m_state.lastCycleEvent) * MINUTES_PER_DAY;
        const int onTime = m_state.cyclesExecuted == 1 ? m_state.firstOnTime : m_state.onTime;
        // The limit is the previous cycle's on time plus the off time, in minutes. After the first
        // cycle of the default test it is 30 + 10 = 40, so a gap of 0.03 days (43.2 minutes) is
        // late; after later cycles it is 14.
        late = sinceLast > onTime + m_state.offTime;
    }
    // Stored at the start too, so that a cycle cut off by a power loss still leaves the time of
    // its last event in the file.
    m_state.lastCycleEvent = now;
    m_cycleStartDate = now;
    m_cycleStartGps = BSS::TIM::GpsC::getCurrentTime();
    m_cycleFailed = false;
    m_status = m_failure = 0;
    m_ports = 0;
    if (m_temperatureAtStart && cycle <= CycleTestStateC::MAX_CYCLE_ENTRIES) {
        // Entered as passed for now; handleCycleStop() writes the entry again with the real
        // outcome. Cycles beyond the table's 1000 entries get none.
        m_state.cycles[cycle - 1] = {1, 1, temperature};
    }
    const bool saved = saveState();
    m_log.open(getLogFilePath(), true);
    // Opens the gate for the handlers, which return at once while it is false. It is set before
    // any timer or observer is attached.
    m_cycleRunning = true;

    const std::string prefix = CycleTestLogC::timePrefix();
    if (cycle == 1) {
        const BSS::TIM::YmdhmsC date = localDate(now);
        m_log.write("%sTest started   (%02d.%02d.%04d)\r\n", prefix.c_str(), date.day, date.month, date.year);
    }
    m_log.write("\r\n");
    if (late) {
        m_log.write("                                       :\r\n                                       :\r\n"
                    "                                       :\r\n\r\n");
    }
    m_log.write("-------< Cycle No. %03lu >--------------------------------------passed----failed--\r\n", cycle);
    const BSS::TIM::GpsC gps = BSS::TIM::GpsC::getCurrentTime();
    if (m_temperatureAtStart) {
        // The literal is split because a hex escape takes all hex digits that follow: written
        // together, "\xB0C" would be a single escape.
        m_log.write("%sCycle started (%lu/%u)                             %02d\xB0"
                    "C\r\n",
                    prefix.c_str(), static_cast<unsigned long>(gps.getMilliseconds()), gps.getWeek(), temperature);
    } else {
        m_log.write("%sCycle started (%lu/%u)\r\n", prefix.c_str(), static_cast<unsigned long>(gps.getMilliseconds()), gps.getWeek());
    }
    m_status |= ST_CYCLE_STARTED;
    // Reported after the words were cleared above, so the delay counts against the cycle that has
    // just started.
    if (late) {
        char text[96];
        std::snprintf(text, sizeof text, "Time diff. to last cycle of %.1f min. detected", sinceLast);
        fail(text, FL_LATE);
    }
    if (!saved) {
        reportStateNotSaved();
    }

    const long onMinutes = cycle == 1 ? m_state.firstOnTime : m_state.onTime;
    // Counted from the stored start and not from the present moment, so the time spent on saving
    // and logging does not lengthen the cycle.
    m_cycleEndTimer.setProperties(afterMinutes(m_cycleStartGps, onMinutes), &TestControllerC::handleCycleEnd, this);
    SYS_PANIC_UNLESS_OK(m_cycleEndTimer.attach(&m_task));
    // Positions at the observation interval while the cycle runs.
    QCF::PositionConfigC position;
    if (m_configurator != nullptr && position.get() == RC_OK) {
        // Only the rate is changed in the configuration just read, so its other settings are
        // activated as they were.
        position.setPositionRate(m_observationInterval);
        (void)position.activate(true); // a refused rate leaves the one in force, at which the cycle still runs
    }
    m_testDelayTimer.setProperties(
        BSS::TIM::GpsC::fromTotalMs(m_cycleStartGps.getTotalMs() + m_testDelay * 1000LL),
        &TestControllerC::handleTestDelay, this);
    SYS_PANIC_UNLESS_OK(m_testDelayTimer.attach(&m_task));
    // Each firing adds one to a "minutes" entry, so the duration statistic depends on this period,
    // which is given in seconds.
    m_temperatureTimer.setProperties(BSS::TIM::RateC(m_temperaturePeriod * 1000UL), 0,
                                     &TestControllerC::handleTemperature, this, false);
    SYS_PANIC_UNLESS_OK(m_temperatureTimer.attach(&m_task));
    // Attached last, when all that the handlers look at has been set up.
    m_observationObserver.attach(POS::ROV::getObservationSubject());
    if (m_meController != nullptr) {
        m_engineStatusObserver.attach(m_meController->getErrorStatusSubject());
    }
}

void TestControllerC::handleCycleEnd(unsigned short, unsigned long)
{
    // A clock set past the test delay and the end at once fires both timers
    // in no fixed order: the cycle's tests run before its end.
    handleTestDelay(0, 0);
    handleCycleStop(REASON_NORMAL, 0);
}

void TestControllerC::handleTestDelay(unsigned short, unsigned long)
{
    // Once per cycle, also when the clock moved again before it ran.
    if (!m_cycleRunning || m_testDelayDone) {
        return;
    }
    m_testDelayDone = true;
    // The tests below occupy the task that also receives the observations. These are suspended
    // meanwhile, and forgetting the last one keeps the gap from being taken for a wrong time
    // difference.
    m_observationObserver.detach();
    m_firstObservationSeen = false;
    short temperature = 0;
    if (readTemperature(temperature) && std::abs(temperature) <= TEMPERATURE_LIMIT) {
        // Once per cycle, unlike the minutes, which handleTemperature() adds up. The range check
        // before it protects the table index.
        ++m_state.temperature(temperature).cycles;
    }
    runPortTests();
    runMemoryTests();
    m_observationObserver.attach(POS::ROV::getObservationSubject());
}

void TestControllerC::handleEngineStatus(unsigned short, unsigned long)
{
    CIO::QX2::MsgF0HdrT header{};
    CIO::QX2::MsgF0BodyT body{};
    if (!m_cycleRunning || m_meController == nullptr || m_meController->getMEErrorStatusInfo(header, body) != RC_OK) {
        return;
    }
    m_status |= ST_ENGINE_STATUS_RECEIVED;
    // One report per cycle: the cycle ends on it.
    if ((body.ulValue[1] & CDV::MEC::ME_STATUS_ERROR_BITS) != 0 && (m_failure & FL_ENGINE_ERROR) == 0) {
        fail("ME error", FL_ENGINE_ERROR);
        m_log.write("         ME Receiver Error 0x%08X, Status 0x%08X\r\n", body.ulValue[0], body.ulValue[1]);
        // Refused under overflow, the failure stays recorded and the cycle
        // ends at its end timer.
        (void)m_task.requestExecution(&TestControllerC::handleCycleStop, this, REASON_ERROR, 0);
    }
}

bool TestControllerC::readEngineVersion(CIO::QX2::Msg13ComponentME2T& me2)
{
    CIO::QX2::Msg13HdrT header{};
    CIO::QX2::Msg13ComponentHdrT component{};
    return m_meController != nullptr && m_meController->getMEVersionInfo(header, component, me2) == RC_OK;
}

void TestControllerC::handleTemperature(unsigned short, unsigned long)
{
    short temperature = 0;
    // An unreadable or out-of-range temperature is left out, so the durations may add up to less
    // than the test time.
    if (readTemperature(temperature) && std::abs(temperature) <= TEMPERATURE_LIMIT) {
        ++m_state.temperature(temperature).minutes;
    }
}

void TestControllerC::handleObservation(unsigned short handle, unsigned long)
{
    if (!m_cycleRunning) {
        return;
    }
    // Set on the notification itself, even if the observation cannot be fetched afterwards.
    // writeCycleReport() uses it to tell "none received" from "never synchronized".
    m_status |= ST_OBSERVATION;
    POS_OBSERVATION observation{};
    if (POS_ROV_GetObservation(handle, &observation) != RC_OK) {
        return;
    }
    const bool synchronised = (observation.status & OBSERVATION_SYNCHRONISED) != 0;
    if (synchronised) {
        m_status |= ST_SYNCHRONISED;
        m_synchronisedOnce = true;
    }
    // Nothing is judged until the first synchronised observation, since the receiver needs time to
    // get there. After a reported loss the cycle is about to end and further observations add
    // nothing.
    if (!m_synchronisedOnce || m_syncLossReported) {
        return;
    }
    const BSS::TIM::GpsC time(observation.time);
    bool failed = false;
    if (synchronised) {
        const int64_t difference = time.getTotalMs() - m_lastObservation.getTotalMs();
        // The first observation after a start or a pause only sets the reference. With an interval
        // of 1000 ms, times of 10000 and 12000 ms differ by 2000 and are reported, once per cycle.
        if (m_firstObservationSeen && difference != static_cast<int64_t>(m_observationInterval) && !m_differenceReported) {
            // A step backwards is shown as zero, since the text prints the difference as unsigned
            // milliseconds and week.
            const BSS::TIM::GpsC step = BSS::TIM::GpsC::fromTotalMs(difference < 0 ? 0 : difference);
            char text[96];
            std::snprintf(text, sizeof text, "Observation time difference error (%lu/%u)", static_cast<unsigned long>(step.getMilliseconds()),
                          step.getWeek());
            fail(text, FL_DIFFERENCE);
            m_log.write("         at %lu/%u\r\n", static_cast<unsigned long>(time.getMilliseconds()), time.getWeek());
            m_differenceReported = true;
            failed = true;
        }
    } else {
        fail("Observation time synchronization lost", FL_SYNC_LOST);
        m_syncLossReported = true;
        failed = true;
    }
    m_firstObservationSeen = true;
    m_lastObservation = time;
    // The stop is queued and not called, so this handler finishes before the observer it was
    // called through is detached.
    if (failed) {
        // Refused under overflow, the failure stays recorded and the cycle
        // ends at its end timer.
        (void)m_task.requestExecution(&TestControllerC::handleCycleStop, this, REASON_ERROR, 0);
    }
}

void TestControllerC::runMemoryTests()
{
    if (m_commonTests == nullptr) {
        return;
    }
    for (size_t i = 0; i < std::size(MEMORY_DEVICES); ++i) {
        const MemoryDeviceT& d = MEMORY_DEVICES[i];
        const long rc = m_commonTests->testMemoryDevice(d.device);
        m_memoryResults[i] = rc;
        // A missing device fails the cycle only where `checked` is set, so a unit without a CF
        // card can pass. A device without free memory just gets a status bit, and other results
        // are failures. The report lines follow in writeCycleReport().
        if (rc == RC_NA) {
            m_status |= d.notAvailable;
            m_cycleFailed = m_cycleFailed || d.checked;
        } else if (rc == CPI::RC_NOMEMORY) {
            m_status |= d.noMemory;
        } else if (rc != RC_OK) {
            m_failure |= d.failed;
            m_cycleFailed = true;
        }
    }
    m_memoryTested = true;
    m_status |= ST_MEMORY;
}

void TestControllerC::runPortTests()
{
    // Without the testbox the ports are not tested and do not fail the cycle; m_portsTested stays
    // false and the report says that no port tests were done.
    if (m_commonHw == nullptr || m_corvoTests == nullptr ||
        !m_commonHw->getEFIController()->isServiceTestboxConnected()) {
        return;
    }
    // The receiver configurator hands out no serial ports for the loop
    // tests here: each runs without its ports.
    for (unsigned group = 0; group < 4; ++group) {
        if (m_corvoTests->serialLoopTest(false) != RC_OK) {
            m_ports |= static_cast<uint16_t>(PORT_SERIAL << (4 * group));
        }
    }
    static constexpr unsigned IO_GROUPS[3] = {0, 1, 2}; // with RX as the common line
    for (unsigned group : IO_GROUPS) {
        if (m_corvoTests->ioLineTest(false, false) != RC_OK) {
            // RX is the other end of each of these tests, so a failure marks both sides: for P2
            // the word gets 0x0010 | 0x1000 = 0x1010.
            m_ports |= static_cast<uint16_t>(PORT_IO_LINE << (4 * group) | PORT_IO_LINE << 12);
        }
    }
    for (unsigned group = 0; group < 4; ++group) {
        // The groups P1 to RX are addressed as 4 to 7 here.
        if (m_corvoTests->checkOneWire(static_cast<unsigned char>(4 + group)) != RC_OK) {
            m_ports |= static_cast<uint16_t>(PORT_ONE_WIRE << (4 * group));
        }
    }
    if (m_ports != 0) {
        m_failure |= FL_PORT;
        m_cycleFailed = true;
    }
    m_portsTested = true;
    m_status |= ST_PORTS;
}

void TestControllerC::writeCycleReport()
{
    CIO::QX2::Msg13ComponentME2T engine{};
    // Runs at the regular end of a cycle. The engine is asked for its version and status now,
    // whereas observations, memory and ports are reported from what the handlers recorded during
    // the cycle.
    if (!readEngineVersion(engine)) {
        fail("ME version info not available", FL_NO_VERSION);
    } else {
        m_status |= ST_VERSION;
        const EngineVersionT v(engine);
        if (v.isValidFirmware()) {
            m_log.check("ME firmware version check", true);
        } else {
            char text[96];
            std::snprintf(text, sizeof text, "Invalid ME firmware version (V%d.%d Bld %d)", v.firmwareVersion,
                          v.firmwareRevision, v.firmwareBuild);
            fail(text, FL_BAD_FIRMWARE);
        }
    }
    CIO::QX2::MsgF0HdrT header{};
    CIO::QX2::MsgF0BodyT body{};
    if (m_meController == nullptr || m_meController->getMEErrorStatusInfo(header, body) != RC_OK) {
        fail("No almanac status information received", FL_NO_STATUS);
    } else {
        m_status |= ST_ALMANAC;
        if ((body.ulValue[1] & ME_STATUS_BAD_ALMANAC) != 0) {
            fail("Invalid almanac", FL_BAD_ALMANAC);
            m_log.write("         ME Receiver Error 0x%08X, Status 0x%08X\r\n", body.ulValue[0], body.ulValue[1]);
        }
    }

    // These start values fail both checks below, so a missing system controller shows up as no
    // satellites and no position.
    signed char l1 = -1;
    signed char l2 = -1;
    unsigned char position = 0;
    if (m_systemController != nullptr) {
        auto* status = m_systemController->getCorvoStatusController();
        status->getNumSatsTracked(l1, l2);
        CSC::CommonStatusControllerC::ClassT coordClass{};
        CSC::CommonStatusControllerC::SubClassT subClass{};
        status->getPositionType(position, coordClass, subClass);
    }
    m_status |= ST_TRACKING;
    const bool l2Active = POS_CTL_IsL2Active();
    // The L2 count has to fit the configuration: with L2 off it must be -1, with L2 on at least 1.
    // So L1 = 7 with L2 = -1 passes only while L2 is off, and L2 = 0 fails in both cases.
    if (l1 >= 1 && ((!l2Active && l2 == -1) || (l2Active && l2 >= 1))) {
        m_log.check("Satellite tracking test", true);
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "No satellites tracked (L2Act %d, L1 %2d, L2 %2d)", l2Active ? 1 : 0, l1, l2);
        fail(text, FL_NO_TRACKING);
    }
    m_status |= ST_POSITION;
    if (position == POSITION_AVAILABLE) {
        m_log.check("Position test", true);
    } else {
        fail("Position not available", FL_NO_POSITION);
    }
    m_status |= ST_ENGINE_STATUS;
    if ((m_status & ST_ENGINE_STATUS_RECEIVED) != 0) {
        // fail() already recorded the error when it came in, so the line needs just the mark. An
        // error normally ends the cycle without this report; it appears here if the stop request
        // was refused.
        m_log.check("ME status check", (m_failure & FL_ENGINE_ERROR) == 0);
    } else {
        fail("No ME status received", FL_NO_STATUS);
    }

    m_status |= ST_OBSERVATIONS;
    if ((m_status & ST_OBSERVATION) == 0) {
        fail("No observation received", FL_NO_OBSERVATION);
    } else if (m_synchronisedOnce) {
        // The two flags were set along with fail() in handleObservation(), so these lines only
        // repeat the outcome.
        m_log.check("Observation time synchronization check", !m_syncLossReported);
        m_log.check("Observation time difference check", !m_differenceReported);
    } else {
        fail("Observation received but never time synchronized", FL_NO_OBSERVATION);
    }

    const std::string prefix = CycleTestLogC::timePrefix();
    if (!m_memoryTested) {
        m_log.write("%sNo memory devices tested\r\n", prefix.c_str());
    } else {
        for (size_t i = 0; i < std::size(MEMORY_DEVICES); ++i) {
            const MemoryDeviceT& d = MEMORY_DEVICES[i];
            const long rc = m_memoryResults[i];
            // Here the stored results only become text; runMemoryTests() has already set the bits
            // and the cycle's result. Conditions that do not fail the cycle are written as plain
            // lines without a mark.
            if (rc == RC_NA && d.checked) {
                m_log.check(d.notAvailableText, false);
            } else if (rc == RC_NA || (rc == CPI::RC_NOMEMORY && !d.checked)) {
                m_log.write("%s%s\r\n", prefix.c_str(), rc == RC_NA ? d.notAvailableText : d.noMemoryText);
            } else if (rc == CPI::RC_NOMEMORY) {
                m_log.write("%s%s\r\n", prefix.c_str(), d.noMemoryText);
            } else {
                m_log.check(d.test, rc == RC_OK);
            }
        }
    }
    if (!m_portsTested) {
        m_log.write("%sNo port tests done\r\n", prefix.c_str());
        return;
    }
    for (unsigned group = 0; group < 4; ++group) {
        // Takes the group's bits from the port word: 0x1010 gives 1 for P2 and for RX, a GPIO
        // error on each, and 0 for P1 and P3. A port with several errors gets a line for each.
        const unsigned bits = (m_ports >> (4 * group)) & 0x7;
        const std::string name = PORT_GROUPS[group];
        if (bits == 0) {
            m_log.check("Port " + name + " tests", true);
            continue;
        }
        if (bits & PORT_IO_LINE) {
            m_log.check("Possible GPIO error on port " + name, false);
        }
        if (bits & PORT_ONE_WIRE) {
            m_log.check("1-Wire chip error on port " + name, false);
        }
        if (bits & PORT_SERIAL) {
            m_log.check(group == 3 ? "RS232 (Rx/Tx) error on port RX" : "RS232 (Rx/Tx, RTS/CTS) error on port " + name,
                        false);
        }
    }
}

void TestControllerC::handleCycleStop(unsigned short reason, unsigned long)
{
    // An error stop and the end timer may both be pending for the same cycle. The first one clears
    // the flag and the second returns here, so a cycle is counted once.
    if (!m_cycleRunning) {
        return;
    }
    m_cycleRunning = false;
    m_observationObserver.detach();
    m_engineStatusObserver.detach();
    m_testDelayTimer.detach();
    m_temperatureTimer.detach();
    m_cycleEndTimer.detach();
    const unsigned long cycle = currentCycle();
    std::printf("Cycle %lu stopped\n", cycle);
    // After an error the checks are left out; the report then holds the error's own line and the
    // summary below.
    if (reason == REASON_NORMAL) {
        writeCycleReport();
    }

    short temperature = 0;
    const bool temperatureRead = readTemperature(temperature);
    const double now = localNow();
    m_state.lastCycleEvent = now;
    ++m_state.cyclesExecuted;
    if (temperatureRead && cycle <= CycleTestStateC::MAX_CYCLE_ENTRIES) {
        // Replaces the preliminary entry from the cycle's start. This and the count come before
        // saveState(), so that the next start finds the cycle completed.
        m_state.cycles[cycle - 1] = {1, static_cast<uint8_t>(m_cycleFailed ? 0 : 1), temperature};
    }
    m_state.someCycleFailed = m_state.someCycleFailed || m_cycleFailed;
    if (!saveState()) {
        reportStateNotSaved();
    }

    const std::string prefix = CycleTestLogC::timePrefix();
    // Failed or not, then the status, failure and port words. It follows the saving, so a state
    // that could not be written shows as a failed cycle here.
    m_log.write("%sStatus: %d / S: 0x%08X / E: 0x%08X / P: 0x%04X\r\n", prefix.c_str(), m_cycleFailed ? 1 : 0, m_status,
                m_failure, m_ports);
    const BSS::TIM::GpsC gps = BSS::TIM::GpsC::getCurrentTime();
    if (temperatureRead) {
        m_log.write("%sCycle stopped (%lu/%u)                             %02d\xB0"
                    "C\r\n",
                    prefix.c_str(), static_cast<unsigned long>(gps.getMilliseconds()), gps.getWeek(), temperature);
    } else {
        m_log.write("%sCycle stopped (%lu/%u)\r\n", prefix.c_str(), static_cast<unsigned long>(gps.getMilliseconds()), gps.getWeek());
    }
    m_log.write("%s\r\n", DASHES);

    const double elapsed = (now - m_state.testStart) * MINUTES_PER_DAY;
    // Another cycle needs both a number left and time left. In the default test the series ends
    // with cycle 32 or after 464 minutes, whichever comes first.
    if (m_state.cyclesExecuted < m_state.numberOfCycles && elapsed < m_state.totalTestTime) {
        // Measured from this cycle's start, 40 minutes for the first and 14 for later ones by
        // default. A cycle ended early by an error thus does not move the following ones forward.
        const long minutes = cycle == 1 ? m_state.firstOnTime + m_state.offTime : m_state.onTime + m_state.offTime;
        const BSS::TIM::GpsC next = afterMinutes(m_cycleStartGps, minutes);
        m_log.flush();
        // Closes the log before the reboot is requested. `next` and the state were taken care of
        // above, as the reset clears the run flags.
        resetRunState();
        std::printf("Stop system by Test-Controller (end of cycle) ...\n");
        if (m_commonHw != nullptr) {
            m_commonHw->requestReboot(0, next);
        }
        return;
    }
    m_log.write("\r\n%sTest end reached\r\n", prefix.c_str());
    // The log stays open and m_cycleFailed stays set, because handleEnd() goes on with both.
    m_log.flush();
    // Refused only when the queue overflowed meanwhile; the test then stays
    // stopped without its end, which the panic report names.
    SYS_PANIC_UNLESS_OK(m_task.requestExecution(&TestControllerC::handleEnd, this, REASON_NORMAL, 0));
}

void TestControllerC::writeCycleStatistic()
{
    const double elapsed = (m_state.lastCycleEvent - m_state.testStart) * MINUTES_PER_DAY;
    const int first = m_state.firstOnTime;
    const int period = m_state.onTime + m_state.offTime;
    if (elapsed > first + m_state.offTime) {
        m_status |= ST_CYCLE_COUNT;
        // The first cycle and its off time are taken off, the rest is divided by the period, and 2
        // stands for the first and the last cycle. By default, 464 minutes give (464 - 40) / 14 +
        // 2 = 32.3, rounded to 32. A period of zero is replaced by 1 to avoid the division by
        // zero.
        const long expected = std::lround((elapsed - first - m_state.offTime) / (period > 0 ? period : 1) + 2.0);
        if (static_cast<long>(m_state.cyclesExecuted) < expected) {
            // This still counts for the verdict, since handleEnd() looks at m_cycleFailed after
            // this method.
            fail("Cycle check (all cycles executed)", FL_CYCLE_COUNT);
        } else {
            m_log.check("Cycle check (all cycles executed)", true);
        }
    } else {
        m_log.check("No cycle check done", false);
        m_failure |= FL_CYCLE_COUNT;
    }
    m_log.write("\r\nCycle Statistic\r\n---------------\r\n");
    // The last entry is in use once the table is full; cycles after that are counted but have no
    // entry.
    if (m_state.cycles.back().used && m_state.cyclesExecuted > CycleTestStateC::MAX_CYCLE_ENTRIES) {
        m_log.write("  !!! maximum statistic entries exceeded !!!\r\n");
    }
    int passed = 0;
    for (const auto& entry : m_state.cycles) {
        passed += entry.used && entry.passed ? 1 : 0;
    }
    const double executed = m_state.cyclesExecuted;
    // Derived and not counted: every executed cycle without a passed entry is in this number.
    const int failed = static_cast<int>(m_state.cyclesExecuted) - passed;
    // No cycle executed: no share to give.
    m_log.write("  Cycles passed:   %3d   %5.1f %%\r\n", passed, executed > 0 ? 100.0 * passed / executed : 0.0);
    m_log.write("  Cycles failed:   %3d   %5.1f %%\r\n", failed, executed > 0 ? 100.0 * failed / executed : 0.0);
    m_log.write("                  -----\r\n  Total cycles:    %3lu\r\n\r\n\r\n",
                static_cast<unsigned long>(m_state.cyclesExecuted));
    m_log.statisticTables(m_state, "  Cycles  [#]   ", false);
}

void TestControllerC::handleEnd(unsigned short reason, unsigned long)
{
    std::printf("Cycle Test End\n");
    // Open when this follows the last cycle's stop; otherwise the lines are appended to the test's
    // file.
    if (!m_log.isOpen()) {
        m_log.open(getLogFilePath(), true);
    }
    const BSS::TIM::GpsC gps = BSS::TIM::GpsC::getCurrentTime();
    if (reason == REASON_OFF_KEY || reason == REASON_STOP_COMMAND) {
        short temperature = 0;
        const std::string prefix = CycleTestLogC::timePrefix();
        if (readTemperature(temperature)) {
            m_log.write("%sCycle stopped too early (%lu/%u)                   %02d\xB0"
                        "C\r\n",
                        prefix.c_str(), static_cast<unsigned long>(gps.getMilliseconds()), gps.getWeek(), temperature);
        } else {
            m_log.write("%sCycle stopped too early (%lu/%u)\r\n", prefix.c_str(), static_cast<unsigned long>(gps.getMilliseconds()), gps.getWeek());
        }
        m_log.write("%s\r\n\r\n", DASHES);
        // The interrupted cycle did not go through handleCycleStop(), so it is counted here.
        ++m_state.cyclesExecuted;
    }
    const double now = localNow();
    // Set before writeCycleStatistic(), which takes the elapsed time up to this moment.
    m_state.lastCycleEvent = now;
    m_log.write("\r\n--------------------------------------------------------------passed----failed--\r\n");
    writeCycleStatistic();
    m_log.temperatureStatistic(m_state);
    m_log.write("\r\n%s\r\n", DASHES);

    static const char* const STOPPED[4] = {"Test stopped", "Test stopped", "Test stopped by OFF key",
                                           "Test stopped by stop command"};
    const BSS::TIM::YmdhmsC date = localDate(now);
    // The mask keeps the index within the four texts for any reason value.
    m_log.write("\r\n%s%s (%02d.%02d.%04d)\r\n", CycleTestLogC::timePrefix().c_str(), STOPPED[reason & 3], date.day,
                date.month, date.year);
    // Brings in the cycle cut short by a stop and a failed cycle count check. The result then
    // replaces the preliminary verdict from handleBegin().
    m_state.someCycleFailed = m_state.someCycleFailed || m_cycleFailed;
    m_state.testFailed = m_state.someCycleFailed;
    if (!saveState()) {
        // The result read back later is not this one: the report says so.
        reportStateNotSaved();
        m_state.testFailed = true;
    }
    m_log.write("\r\n+---------------------------------------------------------------------+--------+\r\n");
    m_log.write(m_state.testFailed
                    ? "|   Teststatus                                                        | FAILED |\r\n"
                    : "|   Teststatus                                                        | PASSED |\r\n");
    m_log.write("+---------------------------------------------------------------------+--------+\r\n");
    m_log.flush();
    resetRunState();
    if (m_corvoHw != nullptr) {
        // Cleared after the state was written, because getResult() reads the file as soon as no
        // test is running.
        m_corvoHw->getNvRamController()->setCycleTestRunningFlag(false);
    }
    // Only a test that ran to its end switches the system off. With the OFF key it is stopping
    // already, and after a stop command it keeps running.
    if (reason == REASON_NORMAL) {
        std::printf("Stop system by Test-Controller (end of cycle test) ...\n");
        if (m_commonHw != nullptr) {
            m_commonHw->requestShutdown(0);
        }
    }
}

} // namespace TST::SEN
