/*
 * Connects the position engine, the status controller and the raw-data log with the one occupation
 * that may hold the slot. Positions, stored observations and timers arrive as commands on m_task;
 * the handlers take m_lock and pass results on only while the occupation is running. The
 * occupation calls back for the slot, the running flag and the timers, with the controller's lock
 * held. The remaining methods largely forward to the status controller or the logging control and
 * cope with either being absent. Connections must be made before onStart() runs, as it attaches
 * the observers.
 */
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"

#include <algorithm>

namespace QSC::SVY {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {
// Results of an ambiguity initialisation that reach the occupation.
constexpr unsigned short AMB_STATIC = 1;
constexpr unsigned short AMB_KNOWN = 2;
} // namespace

double SurveyInterpolPosRequestC::GetReqTime()
{
    GuardC guard(m_lock);
    return m_time;
}

// A new time discards a position not yet taken, so take() does not deliver one already calculated
// for the earlier time.
void SurveyInterpolPosRequestC::setRequestedTime(double seconds)
{
    GuardC guard(m_lock);
    m_time = seconds;
    m_available = false;
}

// Stores the position under the lock and sends the task just an announcement. If two positions
// come before the task runs, the second replaces the first; the first onInterpol() takes it and
// the second finds nothing.
void SurveyInterpolPosRequestC::NewInterpolPos(const POS_POINT& point, double)
{
    {
        GuardC guard(m_lock);
        CSC::convertPointToPositionAndMeas(point, m_position, &m_meas);
        m_available = true;
    }
    // Refused under overflow, the position stays available for the next
    // announcement, as a position calculated late would.
    (void)m_controller.m_task.requestExecution(&SurveyControllerC::onInterpol, &m_controller, 0, RC_OK);
}

void SurveyInterpolPosRequestC::InterpolFailed()
{
    // Refused under overflow, the occupation hears of no failure and waits
    // for the next position or its time-out.
    (void)m_controller.m_task.requestExecution(&SurveyControllerC::onInterpol, &m_controller, 0, RC_NOTOK);
}

bool SurveyInterpolPosRequestC::take(POS::PositionC& position, POS::GPSMeasDataC& meas)
{
    GuardC guard(m_lock);
    if (!m_available) {
        return false;
    }
    position = m_position;
    meas = m_meas;
    m_available = false;
    return true;
}

// Binds the handlers to the task; nothing is observed until onStart() attaches them to their
// subjects.
SurveyControllerC::SurveyControllerC(BSS::TSK::CommandTaskC& task) : m_task(task)
{
    m_positionObserver.setProperties(&SurveyControllerC::onPosition, &m_task, this);
    m_ambInitObserver.setProperties(&SurveyControllerC::onAmbInit, &m_task, this);
    m_obsStoredObserver.setProperties(&SurveyControllerC::onObsStored, &m_task, this);
}

// Observers, timers and the engine's request refer to this object, so they are taken back before
// its members go.
SurveyControllerC::~SurveyControllerC()
{
    m_positionObserver.detach();
    m_ambInitObserver.detach();
    m_obsStoredObserver.detach();
    m_startTimer.detach();
    m_timeoutTimer.detach();
    // A request that is not registered has nothing to take back.
    (void)POS_CTL_UnregisterPosRequest(&m_interpolRequest);
}

void SurveyControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

// Posts onStart() to the task, so that the observers are attached there; event 1 sets it apart
// from event 0, which onStart() ignores.
void SurveyControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentC::start(mode);
    SYS_PANIC_UNLESS_OK(m_task.requestExecution(&SurveyControllerC::onStart, this, 1, 0)); // empty queue at start
}

// Detaches the sources before the base class stops. The slot and the running flag stay as they
// are: a running occupation is neither stopped nor told.
void SurveyControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_positionObserver.detach();
    m_ambInitObserver.detach();
    m_obsStoredObserver.detach();
    {
        GuardC guard(m_lock);
        cancelStartTimer();
        cancelTimeout();
    }
    SysComponentC::stop(mode);
}

void SurveyControllerC::onStart(unsigned short event, unsigned long)
{
    if (event == 0) {
        return;
    }
    STA::CorvoStatusControllerC* status = nullptr;
    DAT::DatManagerC* manager = nullptr;
    {
        // The pointers are copied under the lock and used after it. connect() merely stores them,
        // so a status controller or manager connected after this point is not observed.
        GuardC guard(m_lock);
        status = m_status;
        manager = m_datManager;
    }
    if (status != nullptr) {
        m_positionObserver.attach(status->getPositionSubject());
    }
    m_ambInitObserver.attach(POS::CTL::getAmbInitSubject());
    if (manager != nullptr) {
        m_obsStoredObserver.attach(manager->getMultiMDBControl()->getEpochSubject());
    }
}

void SurveyControllerC::connect(STA::CorvoStatusControllerC& status)
{
    GuardC guard(m_lock);
    m_status = &status;
}

void SurveyControllerC::disconnect(STA::CorvoStatusControllerC&)
{
    GuardC guard(m_lock);
    m_status = nullptr;
}

void SurveyControllerC::connect(CSC::RateControllerC& rates)
{
    GuardC guard(m_lock);
    m_rates = &rates;
}

void SurveyControllerC::disconnect(CSC::RateControllerC&)
{
    GuardC guard(m_lock);
    m_rates = nullptr;
}

void SurveyControllerC::connect(POS::PositionEngineC& engine)
{
    GuardC guard(m_lock);
    m_engine = &engine;
}

void SurveyControllerC::disconnect(POS::PositionEngineC&)
{
    GuardC guard(m_lock);
    m_engine = nullptr;
}

// This and the following forwarders answer RC_NA, or a neutral value such as 0, null or 0xFFFF,
// while no status controller is connected.
long SurveyControllerC::setPositionRate(unsigned long rate)
{
    return m_status != nullptr ? m_status->setPositionRate(rate) : RC_NA;
}

unsigned long SurveyControllerC::getPositionRate()
{
    return m_status != nullptr ? m_status->getPositionRate() : 0;
}

long SurveyControllerC::setStaticAntennaHeight(float height, bool vertical)
{
    return m_status != nullptr ? m_status->setStaticAntennaHeight(height, vertical) : RC_NA;
}

long SurveyControllerC::getStaticAntennaHeight(float& height, bool& vertical)
{
    if (m_status == nullptr) {
        return RC_NA;
    }
    m_status->getStaticAntennaHeight(height, vertical);
    return RC_OK;
}

long SurveyControllerC::setMovingAntennaHeight(float height, bool vertical)
{
    return m_status != nullptr ? m_status->setMovingAntennaHeight(height, vertical) : RC_NA;
}

long SurveyControllerC::getMovingAntennaHeight(float& height, bool& vertical)
{
    if (m_status == nullptr) {
        return RC_NA;
    }
    m_status->getMovingAntennaHeight(height, vertical);
    return RC_OK;
}

BSS::TSK::SubjectC* SurveyControllerC::getPositionSubject()
{
    return m_status != nullptr ? m_status->getPositionSubject() : nullptr;
}

unsigned short SurveyControllerC::getPositionHandleLast(unsigned char kind)
{
    return m_status != nullptr ? m_status->getPositionHandleLast(kind) : 0xFFFF;
}

long SurveyControllerC::getPosition(unsigned short handle, ODM::PositionC* position, SDI::GPSMeasDataImplC* meas)
{
    return m_status != nullptr ? m_status->getPosition(handle, position, meas) : RC_NA;
}

long SurveyControllerC::getPosition(unsigned short handle, POS::PositionC* position, POS::GPSMeasDataC* meas)
{
    return m_status != nullptr ? m_status->getPosition(handle, position, meas) : RC_NA;
}

// Asks the slot's holder even when it is not running, so the result of an ended measurement can
// still be read. RC_NA also comes from an occupation that does not override getIndicatorStatus().
long SurveyControllerC::getOccupationIndicatorStatus(float* progress, long* remaining)
{
    GuardC guard(m_lock);
    return m_occupation != nullptr ? m_occupation->getIndicatorStatus(progress, remaining) : RC_NA;
}

long SurveyControllerC::restartKinematicAmbInit()
{
    return POS_CTL_StartKinematicAmbInit();
}

// Caller holds the lock, as attach() does. The slot is not shared or queued: a second request gets
// RC_OVERFLOW, even from the present holder. A new holder starts out not running.
long SurveyControllerC::takeSlot(OccupationC* occupation)
{
    if (occupation == nullptr) {
        return RC_NOTOK;
    }
    if (m_occupation != nullptr) {
        return CPI::RC_OVERFLOW;
    }
    m_occupation = occupation;
    m_running = false;
    return RC_OK;
}

// Just the holder can free the slot. The running flag falls with it, so it cannot carry over to
// the next holder.
long SurveyControllerC::freeSlot(OccupationC* occupation)
{
    if (occupation == nullptr || occupation != m_occupation) {
        return RC_NOTOK;
    }
    m_occupation = nullptr;
    m_running = false;
    return RC_OK;
}

// The flag is what the handlers test before they forward results; an occupation without the slot
// cannot change it.
long SurveyControllerC::setRunning(OccupationC* occupation, bool running)
{
    if (occupation == nullptr || occupation != m_occupation) {
        return RC_NOTOK;
    }
    m_running = running;
    return RC_OK;
}

// Caller holds the lock. m_refOutput records the state, so that an output registered or removed
// later is connected to or released from the engine to match.
long SurveyControllerC::setRefOutput(OccupationC* occupation, bool on)
{
    if (occupation == nullptr || occupation != m_occupation) {
        return RC_NOTOK;
    }
    for (CDV::REL::RtmeOutControllerC* output : m_rtmeOut) {
        if (output == nullptr) {
            continue;
        }
        if (on) {
            output->attach(m_engine);
        } else {
            output->detachFromPos();
        }
    }
    m_refOutput = on;
    return RC_OK;
}

long SurveyControllerC::attachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    GuardC guard(m_lock);
    if (output == nullptr) {
        return RC_NOTOK;
    }
    // Takes the first empty place; when there is none the output is refused with RC_OVERFLOW.
    auto free = std::find(m_rtmeOut.begin(), m_rtmeOut.end(), nullptr);
    if (free == m_rtmeOut.end()) {
        return CPI::RC_OVERFLOW;
    }
    *free = output;
    // An output registered during a reference occupation joins at once, since setRefOutput() has
    // already gone through the array.
    if (m_refOutput && m_engine != nullptr) {
        output->attach(m_engine);
    }
    return RC_OK;
}

long SurveyControllerC::detachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    GuardC guard(m_lock);
    // A null output is sorted out first: searching for null would find an empty place, and the
    // call below could then go through a null pointer.
    auto held = output != nullptr ? std::find(m_rtmeOut.begin(), m_rtmeOut.end(), output) : m_rtmeOut.end();
    if (held == m_rtmeOut.end()) {
        return RC_NA;
    }
    if (m_refOutput && m_engine != nullptr) {
        output->detachFromPos();
    }
    *held = nullptr;
    return RC_OK;
}

std::vector<CDV::REL::RtmeOutControllerC*> SurveyControllerC::detachAllRtmeOutControllers()
{
    std::vector<CDV::REL::RtmeOutControllerC*> released;
    GuardC guard(m_lock);
    // Taken by reference so that the assignment empties the place in the array. The caller gets
    // the released pointers and can register them again through attachRtmeOutController().
    for (CDV::REL::RtmeOutControllerC*& output : m_rtmeOut) {
        if (output == nullptr) {
            continue;
        }
        if (m_refOutput && m_engine != nullptr) {
            output->detachFromPos();
        }
        released.push_back(output);
        output = nullptr;
    }
    return released;
}

// Caller holds the lock. The old timer is detached before its properties change, so a new start
// replaces a running time-out. The owner is recorded for onTimeout(), which compares it with the
// slot.
void SurveyControllerC::armTimeout(OccupationC* occupation, unsigned long ms)
{
    m_timeoutTimer.detach();
    m_timeoutTimer.setProperties(ms, &SurveyControllerC::onTimeout, this);
    m_timeoutOwner = occupation;
    SYS_PANIC_UNLESS_OK(m_timeoutTimer.attach(&m_task));
}

void SurveyControllerC::cancelTimeout()
{
    m_timeoutTimer.detach();
    m_timeoutOwner = nullptr;
}

// The occupation is not recorded here: onStartTimer() asks the slot's holder, whose pending flag
// tells whether the start is still wanted.
void SurveyControllerC::armStartTimer(OccupationC*, const BSS::TIM::GpsC& at)
{
    m_startTimer.detach();
    m_startTimer.setProperties(at, &SurveyControllerC::onStartTimer, this);
    SYS_PANIC_UNLESS_OK(m_startTimer.attach(&m_task));
}

void SurveyControllerC::cancelStartTimer()
{
    m_startTimer.detach();
}

void SurveyControllerC::onPosition(unsigned short handle, unsigned long param)
{
    STA::CorvoStatusControllerC* status = nullptr;
    {
        GuardC guard(m_lock);
        status = m_status;
    }
    if (status == nullptr) {
        return;
    }
    // No handle or a non-zero param stands for a failed calculation. Its epoch is the sum of the
    // two times, as in OccupationC::epochOf().
    if (handle == 0xFFFF || param != 0) {
        BSS::TIM::GpsC first, second;
        if (status->getPositionTiming(&first, &second) != RC_OK) {
            return;
        }
        GuardC guard(m_lock);
        if (m_occupation != nullptr && m_running) {
            m_occupation->onCalcFailed(first + second);
        }
        return;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    if (status->getPosition(handle, &position, &meas) != RC_OK) {
        return;
    }
    // The running flag is tested after the read, so an occupation stopped in the meantime gets
    // nothing. The call runs under the lock and may itself end the occupation through
    // tryAutoStop().
    GuardC guard(m_lock);
    if (m_occupation != nullptr && m_running) {
        m_occupation->onNewPeriodicPosition(position, meas);
    }
}

void SurveyControllerC::onObsStored(unsigned short slot, unsigned long staticBit)
{
    // Epochs stored in other logging slots do not count for the occupation.
    if (slot != DAT::MDB::MultiMDBControlC::SURVEY_SLOT) {
        return;
    }
    GuardC guard(m_lock);
    if (m_occupation != nullptr && m_running) {
        m_occupation->onObsStored(staticBit != 0);
    }
}

void SurveyControllerC::connect(DAT::DatManagerC& manager)
{
    GuardC guard(m_lock);
    m_datManager = &manager;
}

void SurveyControllerC::disconnect(DAT::DatManagerC&)
{
    // Detached before the pointer goes, because the observed subject comes from the manager's
    // logging control.
    m_obsStoredObserver.detach();
    GuardC guard(m_lock);
    m_datManager = nullptr;
}

// Null while no data manager is connected; the methods below test for that before they use the
// log. The lock covers the reading of the pointers, not the calls made on the result.
DAT::MDB::MultiMDBControlC* SurveyControllerC::loggingControl()
{
    GuardC guard(m_lock);
    return m_datManager != nullptr ? m_datManager->getMultiMDBControl() : nullptr;
}

void SurveyControllerC::activateSurvey()
{
    if (DAT::MDB::MultiMDBControlC* control = loggingControl()) {
        control->startLogging(DAT::MDB::MultiMDBControlC::SURVEY_SLOT);
    }
}

void SurveyControllerC::deactivateSurvey()
{
    if (DAT::MDB::MultiMDBControlC* control = loggingControl()) {
        (void)control->stopLogging(DAT::MDB::MultiMDBControlC::SURVEY_SLOT); // a log never started is stopped
    }
}

bool SurveyControllerC::isLoggingRawData()
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr && control->isRawLoggingEnabled(DAT::MDB::MultiMDBControlC::SURVEY_SLOT);
}

long SurveyControllerC::setSurveyInfoData(DAT::MDB::SurveyInfoDataT& info)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    // Without a data manager this succeeds, unlike its neighbours: with no log there is nothing to
    // write the information to.
    return control != nullptr ? control->setSurveyInfoData(info) : RC_OK;
}

long SurveyControllerC::getSurveyLog(DAT::MDB::SurveyInfoDataT& log)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getSurveyLog(log) : RC_NA;
}

long SurveyControllerC::savePointToMdb(ODM::PositionC&, SDI::GPSMeasDataImplC&,
                                       SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA, int)
{
    // Points reach the raw-data file through the job database's callbacks.
    return loggingControl() != nullptr ? RC_OK : RC_NA;
}

long SurveyControllerC::saveCanceledPointToMdb(int slot)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->writeCanceledPoint(static_cast<unsigned char>(slot)) : RC_NA;
}

long SurveyControllerC::saveNewExtSensorData(QDV::QDV_DATA& record)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->logMeteoData(DAT::MDB::MdbExtSensorDataT::fromDeviceData(record)) : RC_NA;
}

// count is written in either case and is 0 without a data manager; staticMode is then left alone,
// so callers set it beforehand. The local n matches the uint32_t reference, which unsigned long
// need not.
long SurveyControllerC::getNumIntervalObs(unsigned long& count, bool& staticMode)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    uint32_t n = 0;
    const long rc = control != nullptr
                        ? control->getNumIntervalObs(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, n, staticMode)
                        : RC_NA;
    count = n;
    return rc;
}

// Both counts are written even when the call fails, so the result has to be checked before a 0 is
// believed.
long SurveyControllerC::getStaticCycleSlips(unsigned short& l1, unsigned short& l2)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    uint16_t a = 0, b = 0;
    const long rc = control != nullptr ? control->getCycleSlips(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, a, b) : RC_NA;
    l1 = a;
    l2 = b;
    return rc;
}

long SurveyControllerC::getAllObservationCounters(unsigned long& staticTotal, unsigned long& movingTotal)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    uint32_t a = 0, b = 0;
    const long rc = control != nullptr
                        ? control->getObservationCounters(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, a, b)
                        : RC_NA;
    staticTotal = a;
    movingTotal = b;
    return rc;
}

long SurveyControllerC::startAutoLogging(int slot)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->startAutoLogging(static_cast<unsigned char>(slot)) : RC_NA;
}

long SurveyControllerC::stopAutoLogging(int slot)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->stopAutoLogging(static_cast<unsigned char>(slot)) : RC_NA;
}

long SurveyControllerC::getAutoLoggingStatus(int slot, unsigned long& count)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    uint32_t n = 0;
    const long rc = control != nullptr ? control->getAutoPointCount(static_cast<unsigned char>(slot), n) : RC_NA;
    count = n;
    return rc;
}

long SurveyControllerC::SetNextManualAutoPoint(int slot, bool request)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->requestAutoPoint(static_cast<unsigned char>(slot), request) : RC_NA;
}

long SurveyControllerC::getRingBufferStatus(int slot, DAT::MDB::RingBufferStatusDataT& status)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getRingBufferStatus(static_cast<unsigned char>(slot), status) : RC_NA;
}

long SurveyControllerC::deleteRingBufferFiles(int slot)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->deleteRingBufferFiles(static_cast<unsigned char>(slot)) : RC_NA;
}

// Null without a data manager, as for the three subjects below; a caller has to test it before
// attaching.
BSS::TSK::SubjectC* SurveyControllerC::getObsStorageSubject()
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getEpochSubject() : nullptr;
}

BSS::TSK::SubjectC* SurveyControllerC::getRawDataLoggingSubject()
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getLoggingStateSubject() : nullptr;
}

BSS::TSK::SubjectC* SurveyControllerC::getLessFiveSatTrackedSubject()
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getSatellitesSubject() : nullptr;
}

BSS::TSK::SubjectC* SurveyControllerC::getSubjectAutoLoggingBeep()
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getAutoPointSubject() : nullptr;
}

long SurveyControllerC::get5SatsSinceTime(BSS::TIM::GpsC& time)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    SDI::GPSTimeC times[DAT::MDB::ObsStatisticsC::MAX_COUNT];
    if (control == nullptr ||
        control->getSatTimeIndicator(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, POS_CTL_IsL2Active(), false, times) !=
            RC_OK) {
        return RC_NA;
    }
    // The index is the satellite count less one, so entry 4 belongs to 5 satellites;
    // NormalOccupationC reads entries 3 to 7 for 4 to 8. time is untouched on failure.
    time = times[4];
    return RC_OK;
}

long SurveyControllerC::getTimeIndicator(SDI::GPSTimeC& time, bool& staticMode)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    return control != nullptr ? control->getTimeIndicator(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, time, staticMode)
                              : RC_NA;
}

// The caller provides 12 entries; the array bound in the parameter is not enforced by the
// language. staticMode is read from the statistics first, so it is set even when reading the times
// fails.
long SurveyControllerC::getSatTimeIndicator(SDI::GPSTimeC times[12], bool& staticMode)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    if (control == nullptr) {
        return RC_NA;
    }
    staticMode = control->getObsStatistics()->getStaticMode();
    return control->getSatTimeIndicator(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, POS_CTL_IsL2Active(), true, times);
}

// rate is written on success only. NormalOccupationC sets it to 0 beforehand and does not round
// when it is still 0.
long SurveyControllerC::getSurveyLogRate(unsigned long& rate)
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    DAT::MDB::MdbConfigRecorderC settings;
    if (control == nullptr || control->getLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, settings) != RC_OK) {
        return RC_NA;
    }
    rate = settings.getLoggingRateStatic();
    return RC_OK;
}

// With raw logging on, a stop is refused until at least one observation is counted in static mode:
// 0 observations refuse, 1 lets it pass. A failed read also refuses. With logging off, or no data
// manager, nothing is refused. NormalOccupationC does not ask when it is aborted.
bool SurveyControllerC::rawDataRefusesStop()
{
    DAT::MDB::MultiMDBControlC* control = loggingControl();
    if (control == nullptr || !control->isRawLoggingEnabled(DAT::MDB::MultiMDBControlC::SURVEY_SLOT)) {
        return false;
    }
    uint32_t count = 0;
    bool staticMode = false;
    return control->getNumIntervalObs(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, count, staticMode) != RC_OK ||
           !staticMode || count == 0;
}

void SurveyControllerC::onAmbInit(unsigned short event, unsigned long param)
{
    // Other events and a param of 0 end here and never reach the occupation.
    if ((event != AMB_STATIC && event != AMB_KNOWN) || param == 0) {
        return;
    }
    GuardC guard(m_lock);
    if (m_occupation != nullptr && m_running) {
        m_occupation->onAmbInitDone(static_cast<unsigned char>(event), static_cast<unsigned char>(param));
    }
}

void SurveyControllerC::onTimeout(unsigned short, unsigned long)
{
    OccupationC* occupation = nullptr;
    {
        GuardC guard(m_lock);
        // A time-out armed by an occupation that has ended meanwhile is
        // not handed to the one that runs now.
        if (m_occupation == nullptr || !m_running || m_timeoutOwner != m_occupation) {
            return;
        }
        occupation = m_occupation;
        // The time-out is used up. Stopping with abort set skips the raw-data refusal, so the
        // occupation ends even though no observation is stored.
        m_timeoutOwner = nullptr;
        occupation->stop(true);
    }
}

void SurveyControllerC::onStartTimer(unsigned short, unsigned long)
{
    GuardC guard(m_lock);
    // A start already made by hand leaves nothing to do; otherwise timedStart() checks that its
    // own start is still pending.
    if (m_occupation != nullptr && !m_running) {
        m_occupation->timedStart();
    }
}

void SurveyControllerC::onInterpol(unsigned short, unsigned long param)
{
    GuardC guard(m_lock);
    if (m_occupation == nullptr || !m_running) {
        return;
    }
    // The param carries the result: InterpolFailed() sends RC_NOTOK and NewInterpolPos() sends
    // RC_OK.
    if (param != 0) {
        m_occupation->onInstantCalcFailed();
        return;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    // Nothing is delivered when an earlier announcement has taken the position or a new requested
    // time has discarded it.
    if (m_interpolRequest.take(position, meas)) {
        m_occupation->onNewInstantPosition(position, meas);
    }
}

} // namespace QSC::SVY
