/*
 * Runs the raw-data recorders of a fixed set of slots: ring buffers in the slots below
 * SURVEY_SLOT, the survey log in SURVEY_SLOT itself. Settings are stored per slot in m_settings
 * first and reach a recorder when startLogging creates it or applySettings passes them on. A
 * stopped recorder moves to m_retired and is destroyed once drainTask has shown that m_task holds
 * no more work for it. m_controlLock guards slots and settings; m_slotLock, taken after it,
 * serialises point records with the job database's callbacks. The callbacks are static and find
 * the object through g_instance.
 */
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_MDB_MdbManager.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbDirectory.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbEventRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbNames.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace DAT::MDB {

using BSS::TIM::GpsC;
using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

// Holds the object that registered the job database's callbacks; a second object built meanwhile
// does not replace it.
std::atomic<MultiMDBControlC*> g_instance{nullptr};

constexpr uint32_t HOUR_MS = 3600000;
constexpr uint32_t MINUTE_MS = 60000;
// These three figures feed the estimate in ringBufferSpace: bytes per file, and bytes per epoch
// without and with L2.
constexpr unsigned long FILE_OVERHEAD = 150000;
constexpr unsigned long EPOCH_BYTES_L1 = 294;
constexpr unsigned long EPOCH_BYTES_L1L2 = 570;

bool validSlot(unsigned char slot) { return slot < MultiMDBControlC::SLOTS; }
bool ringSlot(unsigned char slot) { return slot < MultiMDBControlC::SURVEY_SLOT; }

} // namespace

long RingBufferMemAllocC::getReservedSpace(BSS::HAL::MemDeviceType medium, unsigned long* bytes)
{
    return m_control != nullptr ? m_control->getReservedSpace(medium, bytes) : RC_NOTOK;
}

// Each row splits its total exactly, for example 24 h into 6 files of 4 h and 336 h into 8 files
// of 42 h. Keep perFile times files equal to total when adding a row.
void MultiMDBControlC::ringBufferLayout(uint32_t totalMs, uint32_t& perFileMs, uint8_t& files)
{
    static constexpr struct {
        uint32_t total, perFile;
        uint8_t files;
    } TABLE[] = {
        {10 * MINUTE_MS, 5 * MINUTE_MS, 2}, {30 * MINUTE_MS, 10 * MINUTE_MS, 3}, {HOUR_MS, 20 * MINUTE_MS, 3},
        {2 * HOUR_MS, 30 * MINUTE_MS, 4},   {6 * HOUR_MS, HOUR_MS, 6},           {12 * HOUR_MS, 2 * HOUR_MS, 6},
        {24 * HOUR_MS, 4 * HOUR_MS, 6},     {48 * HOUR_MS, 8 * HOUR_MS, 6},      {72 * HOUR_MS, 12 * HOUR_MS, 6},
        {96 * HOUR_MS, 16 * HOUR_MS, 6},    {120 * HOUR_MS, 20 * HOUR_MS, 6},    {144 * HOUR_MS, 24 * HOUR_MS, 6},
        {168 * HOUR_MS, 24 * HOUR_MS, 7},   {336 * HOUR_MS, 42 * HOUR_MS, 8},    {504 * HOUR_MS, 84 * HOUR_MS, 6},
        {672 * HOUR_MS, 84 * HOUR_MS, 8},
    };
    // The defaults stand for a total that has no row, such as 5 h, which gets six files of 30
    // minutes.
    perFileMs = 30 * MINUTE_MS;
    files = 6;
    for (const auto& row : TABLE) {
        if (row.total == totalMs) {
            perFileMs = row.perFile;
            files = row.files;
        }
    }
}

MultiMDBControlC::MultiMDBControlC()
{
    guardWalksWith(m_controlLock);
    addComponent(&m_task);
    for (MdbConfigRecorderC& settings : m_settings) {
        settings.setDefaultParams();
        settings.setIsRecorderStarted(false);
    }
    m_settings[SURVEY_SLOT].setInfoToLogCh1(0);
    m_settings[SURVEY_SLOT].setInfoToLogCh2(0);
    MultiMDBControlC* none = nullptr;
    // Only the object that finds the pointer null fills the callback table, so a later object
    // cannot take the callbacks over from a living one.
    if (g_instance.compare_exchange_strong(none, this)) {
        SDI::NexoMdbInterface* table = SDI::NexoMdbInterface::getNexoMdbInterface();
        table->set_pfSaveMdbPointRecord(&MultiMDBControlC::saveCallback);
        table->set_pfReadMdbPointRecord(&MultiMDBControlC::readCallback);
        table->set_pfUpdateMdbPointRecord(&MultiMDBControlC::updateCallback);
    }
}

// Recorders are stopped while the task and the subjects they were linked to still exist. The
// callback table is cleared only by the object that filled it, and the retired recorders go before
// the task is removed as a component.
MultiMDBControlC::~MultiMDBControlC()
{
    for (unsigned char slot = 0; slot < SLOTS; ++slot) {
        if (m_recorders[slot]) {
            (void)stopLogging(slot); // refused only for a slot without recorder
        }
    }
    MultiMDBControlC* self = this;
    if (g_instance.compare_exchange_strong(self, nullptr)) {
        SDI::NexoMdbInterface* table = SDI::NexoMdbInterface::getNexoMdbInterface();
        table->set_pfSaveMdbPointRecord(nullptr);
        table->set_pfReadMdbPointRecord(nullptr);
        table->set_pfUpdateMdbPointRecord(nullptr);
    }
    if (m_hardware != nullptr) {
        m_hardware->getMemDeviceController()->setSpaceReservatonAdapter(nullptr);
    }
    drainTask();
    m_retired.clear();
    removeComponent(&m_task);
}

MultiMDBControlC* MultiMDBControlC::getInstance() { return g_instance.load(); }

void MultiMDBControlC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

// Ring buffers that were configured before the start are begun here, because setLogConfig only
// stores them while m_started is false. startRingBuffer and startLogging run with m_controlLock
// already held and take it again, so it must be a lock that its owner may enter repeatedly.
void MultiMDBControlC::start(BSS::TSK::StartModeT mode)
{
    {
        GuardC control(m_controlLock);
        SysComponentContainerC::start(mode);
        // Set before the recorders start, because drainTask gives up on a running task while this
        // flag is false, and a recorder stopped then would stay in m_retired.
        m_started = true;
        for (unsigned char slot = 0; slot < SURVEY_SLOT; ++slot) {
            if (m_settings[slot].getRingBufferStatus() && !m_settings[slot].getIsRecorderStarted()) {
                // A ring buffer without room on its medium stays off and its
                // slot shows it as not started.
                (void)startRingBuffer(slot);
            }
        }
    }
    if (m_hardware != nullptr) {
        m_hardware->getMemDeviceController()->setSpaceReservatonAdapter(&m_adapter);
    }
}

// Takes the reservation adapter away from the former controller. The new one receives it in
// start(), so the hardware has to be set before that call for its memory devices to see
// reservations.
void MultiMDBControlC::setHardwareController(BSS::HAL::HardwareControllerC* hardware)
{
    if (m_hardware != nullptr && m_hardware != hardware) {
        m_hardware->getMemDeviceController()->setSpaceReservatonAdapter(nullptr);
    }
    m_hardware = hardware;
}

// The adapter is withdrawn first, so the memory devices get no further reservation from here while
// the recorders go down.
void MultiMDBControlC::stop(BSS::TSK::StopModeT mode)
{
    if (m_hardware != nullptr) {
        m_hardware->getMemDeviceController()->setSpaceReservatonAdapter(nullptr);
    }
    GuardC control(m_controlLock);
    for (unsigned char slot = 0; slot < SLOTS; ++slot) {
        if (m_recorders[slot]) {
            (void)stopLogging(slot); // refused only for a slot without recorder
        }
    }
    // Cleared only after the loop: stopLogging drains the task, and drainTask sends no barrier
    // once m_started is false. The base class's stop comes last because the barriers need a
    // running task.
    m_started = false;
    SysComponentContainerC::stop(mode);
}

// Takes no lock. The pointer is borrowed, and stopLogging may empty the slot whenever
// m_controlLock is free, so hold that lock for as long as the pointer is dereferenced; without it
// the result serves only as a null test.
MdbEventRecorderC* MultiMDBControlC::recorderOf(unsigned char slot)
{
    return validSlot(slot) ? m_recorders[slot].get() : nullptr;
}

// Answers the slot number on success and REFUSED for an invalid or occupied slot, so callers
// compare the result with the slot they asked for.
unsigned char MultiMDBControlC::startLogging(unsigned char slot)
{
    GuardC control(m_controlLock);
    if (!validSlot(slot) || m_running >= SLOTS || m_recorders[slot]) {
        return REFUSED;
    }
    // Without a system controller its four links keep their defaults.
    MdbRecorderLinksT links;
    if (m_system != nullptr) {
        links.status = m_system->getCommonStatusController();
        links.positionSubject = links.status->getPositionSubject();
        links.events = m_system->getEventController();
        links.rates = m_system->getRateController();
    }
    // The recorder gets the same lock that the read and update callbacks hold around the job
    // database's manager.
    links.managerLock = &m_slotLock;
    links.hardware = m_hardware;
    links.firmwareHardware = m_firmwareHardware;
    links.configurator = m_configurator;
    links.dataController = m_dataController;
    // Only the survey recorder feeds m_statistics, which is why the statistics queries further
    // down answer RC_NA for other slots.
    links.statistics = slot == SURVEY_SLOT ? &m_statistics : nullptr;
    links.epochSubject = &m_epochSubject;
    links.loggingStateSubject = &m_loggingStateSubject;
    links.satellitesSubject = &m_satellitesSubject;
    links.pointSubject = &m_pointSubject;
    links.autoPointSubject = &m_autoPointSubject;
    links.slot = slot;
    SurveyInfoDataT survey;
    if (slot == SURVEY_SLOT) {
        survey = m_survey;
    } else {
        const char16_t* id = m_settings[slot].getInstrumentId();
        // The name must be built as in ringBufferFiles, or the space estimate and the deletion
        // would look for other files than the recorder writes. Id 1234 in slot 0 gives "rb12340";
        // an empty id counts as "0000".
        makeRingBufferBase(id[0] != 0 ? id : u"0000", slot, survey.mdbName);
        survey.jobName[0] = survey.description[0] = survey.creator[0] = survey.agency[0] = 0;
    }
    // The slot's storage medium overrides whatever medium the survey information carries.
    survey.medium = m_settings[slot].getStorageMedia();
    m_recorders[slot] = std::make_unique<MdbEventRecorderC>(&m_task, m_settings[slot], links, survey);
    addComponent(m_recorders[slot].get());
    ++m_running;
    m_settings[slot].setIsRecorderStarted(true);
    claimMedium(m_settings[slot].getStorageMedia());
    return slot;
}

// Ends a recorder without destroying it at once, since commands for it may still wait on m_task.
// The slot itself is free as soon as this returns.
long MultiMDBControlC::stopLogging(unsigned char slot)
{
    GuardC control(m_controlLock);
    if (!validSlot(slot) || !m_recorders[slot]) {
        return RC_NOTOK;
    }
    m_settings[slot].setIsRecorderStarted(false);
    releaseMedium(m_settings[slot].getStorageMedia());
    if (m_recorders[slot]->getState() == BSS::TSK::SysComponentC::STATE_STARTED) {
        // The start command may still wait on the task: let it run first.
        m_recorders[slot]->stop(BSS::TSK::StopModeT{});
    }
    removeComponent(m_recorders[slot].get());
    // The move leaves the slot's pointer null, which is what startLogging tests, while the object
    // lives on in m_retired.
    m_retired.push_back(std::move(m_recorders[slot]));
    --m_running;
    // When the drain fails, for instance because the stop was called on m_task itself, the
    // recorder stays in m_retired until a later stop that drains, or until the destructor.
    if (drainTask()) {
        m_retired.clear();
    }
    return RC_OK;
}

// Waits until the task has worked off what was posted before the call; true means that a retired
// recorder has no command left there. It sends numbered barrier commands to the task and waits
// until barrierReached reports them.
bool MultiMDBControlC::drainTask()
{
    // On the task's own thread a wait would block for good, since the barrier could not run before
    // this call returned. A task that is not running has nothing to wait for and counts as
    // drained.
    if (BSS::TSK::TaskC::getSelf() == &m_task || !m_task.isRunning()) {
        return !m_task.isRunning();
    }
    if (!m_started) {
        // The control's stop has told the task to end: a barrier behind the
        // stop would never run. The retired recorders wait for a later drain.
        return false;
    }
    // Two barriers, one after the other: a start command that was attaching
    // its recorder's observers when the stop came had them attached for a
    // moment, and what they heard meanwhile lies behind the first barrier,
    // but before the second.
    for (int barrier = 0; barrier < 2; ++barrier) {
        unsigned long number = 0;
        // The count of ended runs is taken with the post, so the wait can tell that the run
        // holding this barrier is over even if a new run has begun since.
        unsigned long runsEnded = 0;
        {
            // Numbered and posted together: the task reaches them in order.
            std::lock_guard lock(m_barriers.mutex);
            number = ++m_barriers.posted;
            runsEnded = m_task.requestExecutionKept(&MultiMDBControlC::barrierReached, this, 0, number);
        }
        // Attached after the post: a run that ended after the post is seen
        // in runsEnded() already, one that ended before it leaves the task
        // not running (the barrier waits for a next run).
        m_barriers.attach(m_task.getRunEndSubject());
        bool reached = false;
        {
            std::unique_lock lock(m_barriers.mutex);
            // The wait ends in three ways: the barrier ran, the run that took it ended, or the
            // task is not running. Without the last two a stopping task would leave the caller
            // waiting forever.
            m_barriers.changed.wait(lock, [&] {
                return m_barriers.reached >= number || m_task.runsEnded() != runsEnded || !m_task.isRunning();
            });
            // Read under the lock after the wait, because a run may have reached the barrier and
            // ended as well; that still counts as reached.
            reached = m_barriers.reached >= number;
        }
        m_barriers.detach();
        if (!reached) {
            return false; // the run that took the barrier ended and dropped it
        }
    }
    return true;
}

void MultiMDBControlC::BarriersT::update(unsigned short, unsigned long)
{
    // The run's end is counted already: the wait, under the lock, sees it.
    std::lock_guard lock(mutex);
    changed.notify_all();
}

// Runs on the task. It takes only the barrier mutex: stopLogging waits in drainTask with
// m_controlLock held, so asking for that lock here would block both threads.
void MultiMDBControlC::barrierReached(unsigned short, unsigned long number)
{
    std::lock_guard lock(m_barriers.mutex);
    // The maximum keeps the count from going back, so a waiter whose number was reached stays
    // satisfied.
    m_barriers.reached = std::max(m_barriers.reached, number);
    m_barriers.changed.notify_all();
}

// Builds the path up to and including the dot, for example the directory plus "rb12340.", so
// callers append "m*" for data files or "i*" for index files. False when the medium has no such
// directory.
bool MultiMDBControlC::ringBufferFiles(unsigned char slot, std::string& pattern)
{
    char base[RING_BASE_SIZE];
    const char16_t* id = m_settings[slot].getInstrumentId();
    makeRingBufferBase(id[0] != 0 ? id : u"0000", slot, base);
    char directory[CDT::FIL::PathMapC::PATH_CAPACITY] = {};
    if (!CDT::FIL::PathMapC::getPath(m_settings[slot].getStorageMedia(), 111, directory)) {
        return false;
    }
    pattern = std::string(directory) + base + ".";
    return true;
}

// Estimates the bytes a ring buffer may still need: an overhead for each file and one extra, plus
// the epochs of the whole span and one extra file, less what its files already occupy. For 24 h at
// an interval of 1000 ms without L2 the layout is 6 files of 4 h, so 7 * 150000 + 100800 * 294 =
// 30685200 bytes.
long MultiMDBControlC::ringBufferSpace(unsigned char slot, unsigned long* bytes)
{
    const MdbConfigRecorderC& s = m_settings[slot];
    const uint32_t interval = s.getLoggingRateStatic();
    // Also keeps the division below from dividing by zero.
    if (interval == 0) {
        return RC_NOTOK; // a ring buffer without an interval cannot start
    }
    GpsC total;
    s.getDataIntervalTime(total);
    uint64_t t = total.getTotalMs();
    uint64_t perFile = 0;
    uint64_t files = 0;
    // Flag 1 derives the files from the total time, flag 2 the total from the files. With another
    // value both file figures stay 0, and the estimate is one overhead plus the epochs of the
    // stored interval time.
    if (s.getRingBuffContFlag() == 1) {
        uint32_t p = 0;
        uint8_t n = 0;
        ringBufferLayout(static_cast<uint32_t>(t), p, n);
        perFile = p;
        files = n;
    } else if (s.getRingBuffContFlag() == 2) {
        GpsC split;
        s.getFileSplitTime(split);
        files = s.getNoOfRingBuffFiles();
        perFile = split.getTotalMs();
        t = files * perFile;
    }
    const uint64_t epochBytes = POS_CTL_IsL2Active() ? EPOCH_BYTES_L1L2 : EPOCH_BYTES_L1;
    // The sum needs 64 bits: 672 h at an interval of 100 ms with L2 comes to about 15.5 billion
    // bytes, more than 32 bits hold.
    const uint64_t estimate = (files + 1) * FILE_OVERHEAD + ((t + perFile) / interval) * epochBytes;
    std::string pattern;
    if (!ringBufferFiles(slot, pattern)) {
        return RC_NOTOK;
    }
    // Space already taken by this ring's data files is missing from the medium's free space, so
    // counting it again would reserve it twice.
    uint64_t existing = 0;
    for (const MdbFoundFileT& file : findMdbFiles(pattern + "m*")) {
        unsigned long size = 0;
        // The search hands back bare names, so the directory part of the pattern, up to its last
        // slash, goes in front.
        const std::string path = pattern.substr(0, pattern.rfind('/') + 1) + file.name;
        if (BSS::HAL::PathMapC::sys_GetFileSize(path.c_str(), &size) == RC_OK) {
            existing += size;
        }
    }
    // The comparison prevents an unsigned wrap when the files already exceed the estimate. The
    // result is then capped at the largest 32-bit value.
    const uint64_t reserved = estimate > existing ? estimate - existing : 0;
    *bytes = static_cast<unsigned long>(reserved > 0xFFFFFFFFull ? 0xFFFFFFFFull : reserved);
    return RC_OK;
}

long MultiMDBControlC::getReservedSpace(BSS::HAL::MemDeviceType medium, unsigned long* bytes)
{
    // Read once: the memory devices ask on their own thread while a ring
    // buffer is started or stopped.
    const unsigned char slot = m_reservedRing.load();
    // REFUSED in m_reservedRing means that no ring buffer holds the reservation. Only one slot
    // holds it at a time, the ring buffer started last.
    if (bytes == nullptr || slot == REFUSED) {
        return RC_NOTOK;
    }
    return reservationOf(slot, medium, bytes);
}

// Another medium, or a ring buffer that is switched off, needs nothing, which is a valid answer of
// 0 bytes and not a failure. startRingBuffer asks this directly for a slot that does not hold the
// reservation yet.
long MultiMDBControlC::reservationOf(unsigned char slot, BSS::HAL::MemDeviceType medium, unsigned long* bytes)
{
    const MdbConfigRecorderC& s = m_settings[slot];
    if (s.getStorageMedia() != medium || !s.getRingBufferStatus()) {
        *bytes = 0;
        return RC_OK;
    }
    return ringBufferSpace(slot, bytes);
}

long MultiMDBControlC::startRingBuffer(unsigned char slot)
{
    if (!ringSlot(slot)) {
        return RC_NOTOK;
    }
    unsigned long free = 0, needed = 0;
    const BSS::HAL::MemDeviceType medium = m_settings[slot].getStorageMedia();
    // The need must be strictly below the free space. A missing hardware controller or a failed
    // query counts as no space too, so a ring buffer does not start on an unknown medium state.
    const bool fits = m_hardware != nullptr &&
                      m_hardware->getMemDeviceController()->getFreeSpace(medium, &free) == RC_OK &&
                      reservationOf(slot, medium, &needed) == RC_OK && needed < free;
    if (!fits) {
        return RC_NO_SPACE; // the ring buffer that holds the reservation keeps it
    }
    // The reservation moves to the new slot before the recorder starts. If the start is refused it
    // goes back, say from slot 1 to slot 0, but only if no other call has changed it meanwhile.
    const unsigned char previous = m_reservedRing.exchange(slot);
    if (startLogging(slot) != slot) {
        unsigned char reserved = slot;
        (void)m_reservedRing.compare_exchange_strong(reserved, previous); // the one that runs keeps it
        return RC_NOTOK;
    }
    return RC_OK;
}

// Gives up the reservation only if this slot holds it, so stopping ring buffer 0 leaves a
// reservation of ring buffer 1 in place.
long MultiMDBControlC::stopRingBuffer(unsigned char slot)
{
    (void)stopLogging(slot); // a ring buffer that was not running is stopped already
    unsigned char reserved = slot;
    (void)m_reservedRing.compare_exchange_strong(reserved, REFUSED); // another slot's reservation stays
    return RC_OK;
}

// Hands the stored settings to a running recorder. Change m_settings first; RC_NOTOK only says
// that no recorder was there to take them.
long MultiMDBControlC::applySettings(unsigned char slot)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    if (recorder == nullptr) {
        return RC_NOTOK;
    }
    recorder->applySettings(m_settings[slot]);
    return RC_OK;
}

// Stores the settings of one slot and brings its recorder in line with them. The fields are copied
// one by one, so that the instrument id, the started flag and, for types other than 2, the
// auto-logging values stay as they are.
long MultiMDBControlC::setLogConfig(unsigned char slot, const MdbConfigRecorderC& in)
{
    long result = RC_OK;
    {
        GuardC control(m_controlLock);
        if (!validSlot(slot) || in.getMdbType() > 2) {
            return RC_NOTOK;
        }
        MdbConfigRecorderC& s = m_settings[slot];
        GpsC t;
        s.setMdbType(in.getMdbType());
        if (in.getMdbType() != 2) {
            s.setMdbLogMode(in.getMdbLogMode());
            s.setLoggingRateStatic(in.getLoggingRateStatic());
            s.setLoggingRateKinematic(in.getLoggingRateKinematic());
            s.setTimeOrSize(in.getTimeOrSize());
            s.setMaxFileSize(in.getMaxFileSize());
            in.getMaxLogTime(t);
            s.setMaxLogTime(t);
            in.getMdbLogAfterTime(t);
            s.setMdbLogAfterTime(t);
            in.getMdbLogForMinimum(t);
            s.setMdbLogForMinimum(t);
            s.setStorageMedia(in.getStorageMedia());
            s.setIsRinexFormat(in.getIsRinexFormat());
            s.setObsSmoothing(in.getObsSmoothing());
            in.getFileSplitTime(t);
            s.setFileSplitTime(t);
            in.getDeleteFilesAfter(t);
            s.setDeleteFilesAfter(t);
            s.setSplitFilesOn(in.getSplitFilesOn());
            s.setTracksSplitOn(in.getTracksSplitOn());
            s.setDeleteFilesOn(in.getDeleteFilesOn());
        } else {
            s.setRingBufferNo(in.getRingBufferNo());
            s.setRingBufferStatus(in.getRingBufferStatus());
            s.setLoggingRateStatic(in.getLoggingRateStatic());
            s.setLoggingRateKinematic(in.getLoggingRateKinematic());
            in.getDataIntervalTime(t);
            s.setDataIntervalTime(t);
            s.setDynamicMode(in.getDynamicMode());
            s.setStorageMedia(in.getStorageMedia());
            s.setObsSmoothing(in.getObsSmoothing());
            s.setRingBuffContFlag(in.getRingBuffContFlag());
            // t still holds the total interval read above. With flag 1 a total of 24 h becomes a
            // split time of 4 h and 6 files.
            if (in.getRingBuffContFlag() == 1) {
                uint32_t perFile = 0;
                uint8_t files = 0;
                ringBufferLayout(static_cast<uint32_t>(t.getTotalMs()), perFile, files);
                s.setFileSplitTime(GpsC::fromTotalMs(perFile));
                s.setNoOfRingBuffFiles(files);
            } else if (in.getRingBuffContFlag() == 2) {
                GpsC split;
                in.getFileSplitTime(split);
                s.setFileSplitTime(split);
                s.setNoOfRingBuffFiles(in.getNoOfRingBuffFiles());
                // With flag 2 the total follows from the files: 5 files of 2 h store an interval
                // of 10 h, so the stored values agree with each other.
                s.setDataIntervalTime(GpsC::fromTotalMs(split.getTotalMs() * in.getNoOfRingBuffFiles()));
            }
            s.setSplitFilesOn(true);
            s.setMdbLogMode(2);
            s.setInfoToLogCh1(0);
            s.setInfoToLogCh2(0);
            s.setDeleteFilesOn(false);
            s.setAutoLoggigOn(false);
            s.setIsRinexFormat(false);
            // Before start() the settings are only kept; start() itself begins the ring buffers
            // that are switched on.
            if (!m_started) {
                return RC_OK;
            }
        }
    }
    // The lock is free between storing and acting, so the state is asked again here. A ring buffer
    // that is on but not started is begun, and its result, RC_NO_SPACE included, goes straight to
    // the caller; one that is off but running is stopped.
    if (in.getMdbType() == 2) {
        const bool started = isRecorderStarted(slot);
        if (m_settings[slot].getRingBufferStatus() && !started) {
            return startRingBuffer(slot);
        }
        if (!m_settings[slot].getRingBufferStatus() && started) {
            (void)stopRingBuffer(slot); // always RC_OK: a ring buffer not running is stopped already
        }
    }
    GuardC control(m_controlLock); // start and stop change m_started under it
    // Reached by a ring buffer that keeps running and by the other types, whose recorders are not
    // started here but only given the new settings.
    if (m_started && isRecorderStarted(slot)) {
        result = applySettings(slot);
    }
    return result == RC_OK ? RC_OK : RC_NOTOK;
}

long MultiMDBControlC::getLogConfig(unsigned char slot, MdbConfigRecorderC& settings)
{
    GuardC control(m_controlLock);
    if (!validSlot(slot)) {
        return RC_NOTOK;
    }
    settings = m_settings[slot];
    return RC_OK;
}

// Changes only the flag in the settings; no recorder is started or stopped by it.
long MultiMDBControlC::setRecorderStarted(unsigned char slot, bool started)
{
    GuardC control(m_controlLock);
    if (!validSlot(slot)) {
        return RC_NA;
    }
    m_settings[slot].setIsRecorderStarted(started);
    return RC_OK;
}

bool MultiMDBControlC::isRecorderStarted(unsigned char slot)
{
    GuardC control(m_controlLock);
    // An invalid slot answers true, and setRecorderStarted can set the flag as well, so true alone
    // does not prove that a recorder exists.
    return !validSlot(slot) || m_settings[slot].getIsRecorderStarted();
}

// The counterpart of setLogConfig for the auto-logging fields; the remaining settings of the slot
// are left alone.
long MultiMDBControlC::setAutoLogConfig(unsigned char slot, const MdbConfigRecorderC& in)
{
    GuardC control(m_controlLock);
    if (!validSlot(slot)) {
        return RC_NOTOK;
    }
    MdbConfigRecorderC& s = m_settings[slot];
    GpsC t;
    s.setAutoLoggigOn(in.getAutoLoggigOn());
    s.setAutoLoggingCriteria(in.getAutoLoggingCriteria());
    in.getCriteriaTime(t);
    s.setCriteriaTime(t);
    s.setCriteriaDistance(in.getCriteriaDistance());
    s.setCriteriaHeightDiff(in.getCriteriaHeightDiff());
    s.setCriteriaStopAndGoPosition(in.getCriteriaStopAndGoPosition());
    in.getCriteriaStopAndGoTime(t);
    s.setCriteriaStopAndGoTime(t);
    s.setPointStorageType(in.getPointStorageType());
    s.setAutoLoggingStartCriteria(in.getAutoLoggingStartCriteria());
    s.setCQMonitorOn(in.getCQMonitorOn());
    s.setCQLimit(in.getCQLimit());
    s.setBeepCriteria(in.getBeepCriteria());
    if (MdbEventRecorderC* recorder = recorderOf(slot)) {
        // Without a running auto logger the slot's settings are taken when
        // auto logging starts.
        (void)recorder->updateAutoLogging(s);
    }
    return RC_OK;
}

long MultiMDBControlC::startAutoLogging(unsigned char slot)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    return recorder != nullptr ? recorder->startAutoLogging(m_settings[slot]) : RC_NOTOK;
}

long MultiMDBControlC::stopAutoLogging(unsigned char slot)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    return recorder != nullptr ? recorder->stopAutoLogging() : RC_NOTOK;
}

long MultiMDBControlC::requestAutoPoint(unsigned char slot, bool request)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    if (recorder == nullptr) {
        return RC_NOTOK;
    }
    recorder->requestAutoPoint(request);
    return RC_OK;
}

long MultiMDBControlC::getAutoPointCount(unsigned char slot, uint32_t& count)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    if (recorder == nullptr) {
        return RC_NOTOK;
    }
    count = recorder->getAutoPointCount();
    return RC_OK;
}

// The channel values are stored even when no recorder runs. A later setLogConfig of type 2 resets
// them to 0, so for a ring slot call this afterwards.
long MultiMDBControlC::setEventLogInfo(unsigned char slot, uint8_t channel1, uint8_t channel2)
{
    {
        GuardC control(m_controlLock);
        if (!validSlot(slot)) {
            return RC_NOTOK;
        }
        m_settings[slot].setInfoToLogCh1(channel1);
        m_settings[slot].setInfoToLogCh2(channel2);
    }
    if (isRecorderStarted(slot) && recorderOf(slot) != nullptr) {
        // Refused only when the recorder stopped meanwhile: the next start
        // takes the slot's settings.
        (void)applySettings(slot);
    }
    return RC_OK;
}

long MultiMDBControlC::setInstrumentId(const char16_t* id)
{
    // The lock is taken per slot, not for the whole loop, so other calls may come in between and
    // see some slots with the new id and others with the old one.
    for (unsigned char slot = 0; slot < SLOTS; ++slot) {
        {
            GuardC control(m_controlLock);
            m_settings[slot].setInstrumentId(id);
        }
        if (recorderOf(slot) != nullptr) {
            // Refused only when the recorder stopped meanwhile: the next
            // start takes the slot's settings.
            (void)applySettings(slot);
        }
    }
    return RC_OK;
}

// Takes effect at the next start of the survey slot, since startLogging passes m_survey on; a
// recorder already running is not told.
long MultiMDBControlC::setSurveyInfoData(const SurveyInfoDataT& info)
{
    GuardC control(m_controlLock);
    m_survey = info;
    return RC_OK;
}

long MultiMDBControlC::getSurveyInfoData(SurveyInfoDataT& info)
{
    GuardC control(m_controlLock);
    info = m_survey;
    // While a recorder runs, its actual base name replaces the configured one, which may differ.
    if (MdbEventRecorderC* recorder = recorderOf(SURVEY_SLOT)) {
        recorder->getBaseName(info.mdbName);
    }
    return RC_OK;
}

// Answers what the running recorder itself holds, whereas getSurveyInfoData starts from the
// information stored for the next start.
long MultiMDBControlC::getSurveyLog(SurveyInfoDataT& log)
{
    GuardC control(m_controlLock);
    const MdbEventRecorderC* recorder = recorderOf(SURVEY_SLOT);
    if (recorder == nullptr) {
        return RC_NA;
    }
    log = recorder->getSurveyInfo();
    return RC_OK;
}

bool MultiMDBControlC::isEpochLogged(unsigned char slot)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    return recorder != nullptr && recorder->isEpochLogged();
}

bool MultiMDBControlC::isRawLoggingEnabled(unsigned char slot)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    return recorder != nullptr && recorder->isRawLoggingEnabled();
}

long MultiMDBControlC::getLastPoint(unsigned char slot, ODM::PositionC& position, SDI::GPSMeasDataImplC& meas)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(slot);
    return recorder != nullptr ? recorder->getLastPoint(position, meas) : RC_NOTOK;
}

long MultiMDBControlC::storePoint(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                                  SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(SURVEY_SLOT);
    if (recorder == nullptr) {
        return RC_NA;
    }
    // The order is control lock first, slot lock second. Code that holds m_slotLock must not ask
    // for m_controlLock, or the two threads could block each other; the read and update callbacks
    // take the slot lock alone.
    GuardC slot(m_slotLock);
    return recorder->storePoint(position, meas, point);
}

long MultiMDBControlC::writeCanceledPoint(unsigned char slot)
{
    GuardC control(m_controlLock);
    // An invalid slot is an error, while a valid slot without a recorder answers RC_NA.
    if (!validSlot(slot)) {
        return RC_NOTOK;
    }
    MdbEventRecorderC* recorder = recorderOf(slot);
    return recorder != nullptr ? recorder->writeCanceledPoint() : RC_NA;
}

long MultiMDBControlC::logMeteoData(const MdbExtSensorDataT& data)
{
    GuardC control(m_controlLock);
    MdbEventRecorderC* recorder = recorderOf(SURVEY_SLOT);
    if (recorder == nullptr) {
        return RC_NA;
    }
    // Only the meteo values and their presence bits are taken over. Tilt bits and device text keep
    // their empty defaults, and the time is the moment of this call, not the one in data.
    MdbExtSensorDataT meteo;
    meteo.meteoPresent = data.meteoPresent;
    std::memcpy(meteo.meteo, data.meteo, sizeof meteo.meteo);
    meteo.time = GpsC::getCurrentTime();
    return recorder->writeExtSensorData(meteo);
}

long MultiMDBControlC::getTimeIndicator(unsigned char slot, SDI::GPSTimeC& time, bool& staticMode)
{
    // As with the four queries below, the statistics cover the survey slot only. m_controlLock is
    // not taken, so these calls do not wait while a recorder is being stopped.
    return slot == SURVEY_SLOT ? m_statistics.getTimeIndicator(time, staticMode) : RC_NA;
}

long MultiMDBControlC::getNumIntervalObs(unsigned char slot, uint32_t& count, bool& staticMode)
{
    return slot == SURVEY_SLOT ? m_statistics.getNumIntervalObs(count, staticMode) : RC_NA;
}

long MultiMDBControlC::getSatTimeIndicator(unsigned char slot, bool l2, bool fromModeStart,
                                           SDI::GPSTimeC times[ObsStatisticsC::MAX_COUNT])
{
    return slot == SURVEY_SLOT ? m_statistics.getSatTimeIndicator(l2, fromModeStart, times) : RC_NA;
}

long MultiMDBControlC::getCycleSlips(unsigned char slot, uint16_t& l1, uint16_t& l2)
{
    if (slot != SURVEY_SLOT) {
        return RC_NA;
    }
    m_statistics.getCycleSlips(l1, l2);
    return RC_OK;
}

long MultiMDBControlC::getObservationCounters(unsigned char slot, uint32_t& staticTotal, uint32_t& movingTotal)
{
    if (slot != SURVEY_SLOT) {
        return RC_NA;
    }
    m_statistics.getObservationCounters(staticTotal, movingTotal);
    return RC_OK;
}

long MultiMDBControlC::getRingBufferStatus(unsigned char slot, RingBufferStatusDataT& status)
{
    GuardC control(m_controlLock);
    if (!ringSlot(slot) || !m_settings[slot].getRingBufferStatus()) {
        return RC_NOTOK;
    }
    const MdbConfigRecorderC& s = m_settings[slot];
    status = RingBufferStatusDataT{};
    status.files = s.getNoOfRingBuffFiles();
    status.dynamicMode = s.getDynamicMode() ? 1 : 0;
    status.interval = s.getLoggingRateStatic();
    // A ring buffer that is switched on but has no recorder, for example for lack of space, still
    // answers RC_OK; its times and file name then keep their defaults.
    if (MdbEventRecorderC* recorder = recorderOf(slot)) {
        status.slotStart = recorder->getSlotStartTime();
        status.lastEpoch = recorder->getLastEpochTime();
        recorder->getFileName(status.fileName);
    }
    return RC_OK;
}

long MultiMDBControlC::getRingBufferInfo(unsigned char slot, RingBufferStatusDataT& status)
{
    GuardC control(m_controlLock);
    // Serves the survey slot only, in spite of the name; the start reported is the first logged
    // epoch, not the start of a ring slot.
    MdbEventRecorderC* recorder = slot == SURVEY_SLOT ? recorderOf(slot) : nullptr;
    if (recorder == nullptr) {
        return RC_NOTOK;
    }
    status = RingBufferStatusDataT{};
    status.interval = m_settings[slot].getLoggingRateStatic();
    status.slotStart = recorder->getFirstLoggedEpochTime();
    status.lastEpoch = recorder->getLastEpochTime();
    recorder->getFileName(status.fileName);
    return RC_OK;
}

long MultiMDBControlC::deleteRingBufferFiles(unsigned char slot)
{
    GuardC control(m_controlLock);
    if (!ringSlot(slot)) {
        return RC_NA;
    }
    const BSS::HAL::MemDeviceType medium = m_settings[slot].getStorageMedia();
    // Files are removed only while the ring buffer is switched off, because a running recorder
    // could have one of them open.
    if (m_settings[slot].getRingBufferStatus() ||
        (medium != BSS::HAL::MEM_INTERNAL && medium != BSS::HAL::MEM_CFCARD && medium != BSS::HAL::MEM_FLASH)) {
        return RC_NOTOK;
    }
    std::string pattern;
    if (!ringBufferFiles(slot, pattern)) {
        return RC_NOTOK;
    }
    CDT::FIL::FileDeleteC remover;
    // Data files and their index files go together, for example "rb12340.m*" and "rb12340.i*", so
    // no index is left pointing at removed data.
    remover.execute((pattern + "m*").c_str(), nullptr);
    remover.execute((pattern + "i*").c_str(), nullptr);
    return RC_OK;
}

void MultiMDBControlC::claimMedium(BSS::HAL::MemDeviceType medium)
{
    // Other media and a missing hardware controller are passed over silently. releaseMedium must
    // apply the same test, or claims and releases would no longer match.
    if (m_hardware != nullptr &&
        (medium == BSS::HAL::MEM_INTERNAL || medium == BSS::HAL::MEM_CFCARD || medium == BSS::HAL::MEM_FLASH)) {
        m_hardware->getMemDeviceController()->claimDeviceAccess(medium);
    }
}

void MultiMDBControlC::releaseMedium(BSS::HAL::MemDeviceType medium)
{
    if (m_hardware != nullptr &&
        (medium == BSS::HAL::MEM_INTERNAL || medium == BSS::HAL::MEM_CFCARD || medium == BSS::HAL::MEM_FLASH)) {
        m_hardware->getMemDeviceController()->releaseDeviceAccess(medium);
    }
}

// The job database's callbacks answer what the operation underneath
// answered: 0 only when the point record was really saved, read or updated;
// a read of a record that is not there says so (READ_NOT_THERE), apart from
// a read that failed.
// One exception: while the survey's raw-data log does not run there is no
// file to save a point's record into, and the job stores its point without
// one (the record's tag and number stay empty); a log that runs and cannot
// write the record refuses the point.
int MultiMDBControlC::saveCallback(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                                   SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point)
{
    MultiMDBControlC* control = getInstance();
    if (control == nullptr) {
        return -1;
    }
    const long result = control->storePoint(position, meas, point);
    // RC_NA, which storePoint gives when no survey recorder runs, turns into success, so the job
    // keeps a point without a raw-data record.
    return result == RC_NA ? 0 : static_cast<int>(result);
}

int MultiMDBControlC::readCallback(SDI::GPSMeasDataImplC* meas, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point)
{
    MultiMDBControlC* control = getInstance();
    if (control == nullptr) {
        return -1;
    }
    GuardC slot(control->m_slotLock);
    // Answered as a failure rather than RC_NA, so that a missing data controller is not mistaken
    // for a record that is not there.
    if (control->m_dataController == nullptr) {
        return static_cast<int>(RC_NOTOK);
    }
    const long result = control->m_dataController->getMdbManager()->readPointRecFromMDB(meas, point);
    return result == RC_NA ? SDI::NexoMdbInterface::READ_NOT_THERE : static_cast<int>(result);
}

int MultiMDBControlC::updateCallback(const SDI::GPSMeasDataImplC* meas,
                                     SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point)
{
    MultiMDBControlC* control = getInstance();
    if (control == nullptr) {
        return -1;
    }
    // Holds the slot lock across the update, so a point being stored through storePoint cannot run
    // at the same time.
    GuardC slot(control->m_slotLock);
    return control->m_dataController != nullptr
               ? static_cast<int>(control->m_dataController->getMdbManager()->updatePointRecFromMDB(meas, point))
               : static_cast<int>(RC_NA);
}

} // namespace DAT::MDB
