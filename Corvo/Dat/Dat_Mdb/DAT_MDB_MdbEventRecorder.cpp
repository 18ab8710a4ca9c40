/*
 * Records one logging slot into a raw-data file and its index file. start queues startCommand,
 * which attaches the observers and opens the files; from then on notifications reach the on...
 * handlers through the task, and these write their records under m_stateLock until stop closes the
 * files. The index remembers what a file already holds, so a continued file gets no duplicates.
 * Auto points take their own way through onAutoPosition, guarded by m_autoLock, and the last point
 * has m_pointLock. Where two locks are needed, m_autoLock is taken before m_stateLock, never after
 * it.
 */
#include "Dat/Dat_Mdb/DAT_MDB_MdbEventRecorder.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cpi/CPI_IdTemplate.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Csc/CSC_RateController.h"
#include "Dat/Dat_Mdb/DAT_MDB_AutoFileHandling.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbAutoLogger.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbNames.h"
#include "Dat/Dat_Mdb/DAT_MDB_ObsStatistics.h"
#include "Pos/Pos_Ctl/POS_CTL_ObsPreprocessor.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

#include <chrono>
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

// Slots of the index file.
constexpr unsigned short INDEX_SLOTS = 9;
// These numbers are the layout of index files that already lie on the medium: a changed number
// would make openIndexFile read the wrong record when it continues an older file.
constexpr unsigned short SLOT_MAGIC = 0;
constexpr unsigned short SLOT_SERIAL_SET = 1;
constexpr unsigned short SLOT_SERIAL = 4;
constexpr unsigned short SLOT_ALMANAC = 5;
constexpr unsigned short SLOT_EPHEMERIDES = 6;
constexpr unsigned short SLOT_RING_TIMES = 8;
constexpr uint16_t INDEX_MAGIC = 0x1234;
constexpr uint8_t MEASUREMENT_UNKNOWN = 0;
constexpr uint8_t MEASUREMENT_NONE = 20;
// The span over which onObservation counts tracked satellites before it reports that there are too
// few.
constexpr uint32_t TWO_MINUTES_MS = 120000;
constexpr int32_t COORDINATE_SOURCE_REFERENCE = 50;
// Marks a point as an auto point; storePoint recognises one by this value when it notifies.
constexpr int32_t COORDINATE_SOURCE_AUTO = 52;
constexpr unsigned POINT_ID_UNITS = 17;

// Current time as total milliseconds, the scale of the epochs' getTotalMs, which logEpoch compares
// it with.
int64_t pcClockMs() { return GpsC::getCurrentTime().getTotalMs(); }

// Packs a time into six bytes, low byte first, two for the week and four for the milliseconds, and
// moves the cursor past them. Week 2000 and 1000 ms become D0 07 E8 03 00 00. Going byte by byte
// keeps the index independent of structure padding.
void putTime(unsigned char*& at, const GpsC& t)
{
    const uint16_t week = t.getWeek();
    const uint32_t ms = t.getMilliseconds();
    at[0] = static_cast<unsigned char>(week);
    at[1] = static_cast<unsigned char>(week >> 8);
    for (int i = 0; i < 4; ++i) {
        at[2 + i] = static_cast<unsigned char>(ms >> (8 * i));
    }
    at += 6;
}

GpsC takeTime(const unsigned char*& at)
{
    const uint16_t week = static_cast<uint16_t>(at[0] | at[1] << 8);
    // The top byte is made unsigned before the shift, since shifting it by 24 as an int could
    // reach the sign bit.
    const uint32_t ms = at[2] | at[3] << 8 | at[4] << 16 | static_cast<uint32_t>(at[5]) << 24;
    at += 6;
    return GpsC(week, ms);
}

// An epoch needs at least one channel with a satellite number and flag 0x80 set; onObservation
// logs none without it.
bool hasValidEntry(const POS_OBSERVATION& epoch)
{
    for (const POS_OBS_CHANNEL& c : epoch.chan) {
        if (c.uiPrn != 0 && (c.flags & 0x80)) {
            return true;
        }
    }
    return false;
}

// Compares exactly, coordinates included, so the smallest change makes the station count as
// changed. The antenna details are looked at only if the first station carries the antenna-height
// flag, so the newly read station has to be passed first.
bool sameReference(const POS_REF_POINT& a, const POS_REF_PARAMETERS& pa, const POS_REF_POINT& b,
                   const POS_REF_PARAMETERS& pb)
{
    const bool antenna = (a.point.valid1 & POS_V1_ANT_HEIGHT) != 0;
    bool same = a.station_id == b.station_id && std::memcmp(a.station_name, b.station_name, sizeof a.station_name) == 0;
    for (int i = 0; i < 3; ++i) {
        same = same && a.point.coords.c[i] == b.point.coords.c[i];
    }
    if (same && antenna) {
        const POS_ANT_INFO& x = pa.antenna;
        const POS_ANT_INFO& y = pb.antenna;
        same = std::memcmp(x.name, y.name, sizeof x.name) == 0 && x.type == y.type && x.vert_offset == y.vert_offset &&
               x.horz_offset == y.horz_offset && x.l1_pco_up == y.l1_pco_up && x.l2_pco_up == y.l2_pco_up &&
               x.l1_pco_e == y.l1_pco_e && x.l1_pco_n == y.l1_pco_n && x.l2_pco_e == y.l2_pco_e &&
               x.l2_pco_n == y.l2_pco_n;
    }
    return same;
}

} // namespace

MdbEventRecorderC::MdbEventRecorderC(BSS::TSK::CommandTaskC* task, const MdbConfigRecorderC& settings,
                                     const MdbRecorderLinksT& links, const SurveyInfoDataT& survey)
    : m_task(task), m_settings(settings), m_links(links), m_survey(survey)
{
    if (m_settings.getMdbType() == 2) {
        // The epochs of a ring buffer get their static bit from the settings, so a split that
        // waited for a static occupation to end might never come. Splitting within an occupation
        // is therefore forced on, here and again in applySettings.
        m_settings.setTracksSplitOn(true);
    }
    if (m_links.statistics != nullptr) {
        m_links.statistics->reset();
    }
    long rc = RC_NOTOK;
    m_preprocessor = std::make_unique<POS_CTL_OBS_PREPROCESSOR>("MDBPreProc", &rc);
    // The preprocessor reports through rc whether it could be made. If it could not, epochs are
    // logged as they were received.
    m_preprocessorOk = rc == RC_OK;
    const struct {
        ObserverT observer;
        BSS::TSK::Param0T handler;
    } handlers[] = {
        {OBS_OBSERVATION, &MdbEventRecorderC::onObservation},
        {OBS_EPHEMERIS, &MdbEventRecorderC::onEphemeris},
        {OBS_ALMANAC, &MdbEventRecorderC::onAlmanac},
        {OBS_ANTENNA, &MdbEventRecorderC::onAntenna},
        {OBS_AMB_INIT, &MdbEventRecorderC::onAmbInit},
        {OBS_TIME_ZONE, &MdbEventRecorderC::onTimeZone},
        {OBS_REF_POSITION, &MdbEventRecorderC::onRefStation},
        {OBS_REF_PARAMETERS, &MdbEventRecorderC::onRefStation},
        {OBS_REF_OBSERVATION, &MdbEventRecorderC::onRefObservation},
        {OBS_ANTENNA_HEIGHT, &MdbEventRecorderC::onAntennaHeight},
        {OBS_EVENT_DESCRIPTION, &MdbEventRecorderC::onEventDescription},
        {OBS_EXT_EVENT, &MdbEventRecorderC::onExtEvent},
        {OBS_DEVICE_DATA, &MdbEventRecorderC::onDeviceData},
    };
    for (const auto& h : handlers) {
        // Only ties each observer to its handler and to the task; notifications arrive once
        // attachObservers has run.
        m_observers[h.observer].setProperties(h.handler, m_task, this);
    }
    m_autoObserver.setProperties(&MdbEventRecorderC::onAutoPosition, m_task, this);
}

MdbEventRecorderC::~MdbEventRecorderC()
{
    // A start command queued while the task does not run waits for its next
    // run.
    if (m_task != nullptr) {
        m_task->withdraw(this);
    }
    // The handlers use the file and the settings, so the observers go before either is taken down.
    detachObservers();
    m_autoObserver.detach();
    if (m_autoFiles) {
        // The container holds plain pointers to its components, so each leaves it before its owner
        // destroys it.
        removeComponent(m_autoFiles.get());
    }
    if (m_file) {
        removeComponent(m_file.get());
    }
}

void MdbEventRecorderC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void MdbEventRecorderC::init(BSS::TSK::StartModeT mode) { SysComponentContainerC::init(mode); }

// Only queues the start, so the observers are attached and the files opened on the recorder's task
// rather than on the caller's thread. Without a task, or if the command cannot be queued, nothing
// would ever be logged, which is treated as a panic.
void MdbEventRecorderC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    if (m_task == nullptr || m_task->requestExecution(&MdbEventRecorderC::startCommand, this, 0, 0) != RC_OK) {
        SYS_PANIC("requestExecution(startCommand) == RC_OK:%lx, %lx", m_links.slot, 0);
    }
}

void MdbEventRecorderC::attachObservers()
{
    const struct {
        ObserverT observer;
        BSS::TSK::SubjectC* subject;
    } subjects[] = {
        {OBS_OBSERVATION, POS::ROV::getObservationSubject()},
        {OBS_EPHEMERIS, POS::SAT::getEphemerisSubject()},
        {OBS_ALMANAC, POS::SAT::getAlmanacSubject()},
        {OBS_ANTENNA, POS::CTL::getAntennaSubject()},
        {OBS_AMB_INIT, POS::CTL::getAmbInitDoneSubject()},
        {OBS_TIME_ZONE, BSS::TIM::TimeZoneC::getSystemTimeZoneSubject()},
        {OBS_REF_POSITION, POS::REF::getPositionSubject()},
        {OBS_REF_PARAMETERS, POS::REF::getParamSubject()},
        {OBS_REF_OBSERVATION, POS::REF::getObservationSubject()},
        {OBS_ANTENNA_HEIGHT, m_links.status != nullptr ? m_links.status->getAntennaHeightSubject() : nullptr},
        {OBS_DEVICE_DATA, sensorStatus() != nullptr ? sensorStatus()->getDataDeviceSubject() : nullptr},
    };
    for (const auto& s : subjects) {
        // A recorder without a status controller, or with one that is no sensor status controller,
        // simply does without those notifications.
        if (s.subject != nullptr) {
            m_observers[s.observer].attach(s.subject);
        }
    }
    // The event subjects are attached only if at least one input is to be logged; onExtEvent then
    // sorts out the other input.
    if (m_links.events != nullptr && (m_settings.getInfoToLogCh1() != 0 || m_settings.getInfoToLogCh2() != 0)) {
        m_observers[OBS_EVENT_DESCRIPTION].attach(m_links.events->getExtEventDescriptionSubject());
        m_observers[OBS_EXT_EVENT].attach(m_links.events->getExtEventSubject());
    }
}

// Leaves m_autoObserver alone, so auto points go on while applySettings exchanges the raw-data
// settings.
void MdbEventRecorderC::detachObservers()
{
    for (BSS::TSK::ObserverCmdGenC& observer : m_observers) {
        observer.detach();
    }
}

void MdbEventRecorderC::setLoggingInterval()
{
    // Moving epochs use the static rate too, so the recorder has a single interval.
    m_interval = m_settings.getLoggingRateStatic();
}

void MdbEventRecorderC::startCommand(unsigned short, unsigned long)
{
    // The stop check and the begin are one hold of the state lock, so a stop
    // on another thread finds the logging begun (its file among the children)
    // or keeps it from beginning. The subjects are left outside the lock, so
    // a stop may come between the attach and that check; a recorder stopped
    // before its start command ran (a stop stays) attaches nothing.
    {
        GuardC guard(m_stateLock);
        if (m_stopped) {
            return;
        }
    }
    attachObservers();
    {
        GuardC guard(m_stateLock);
        if (!m_stopped) {
            beginLogging();
            const uint8_t mode = m_settings.getMdbLogMode();
            // These are first values for the queries from outside; logEpoch corrects m_epochLogged
            // with each epoch it judges.
            m_epochLogged = mode >= 1 && mode <= 3;
            m_rawLogging = mode == 1 || mode == 2;
            return;
        }
    }
    detachObservers(); // the stop may have detached them before they were attached
}

// Resets the state of the logging, opens or continues the file and its index, and writes the
// header block. If no file can be opened it returns with m_logging still false, and the
// observation handlers then write nothing.
void MdbEventRecorderC::beginLogging()
{
    // startCommand already holds this lock, so it has to be one that the same thread can take
    // again.
    GuardC guard(m_stateLock);
    m_state = m_lastStatic = STATE_NONE;
    m_newFile = m_pointStored = false;
    m_fileChange = 0;
    m_windowOpen = false;
    // -1 stands for no interval seen yet, so the first epoch cannot cause a split.
    m_splitInterval = -1;
    m_splitDeferred = false;
    m_fewSatsArmed = false;
    m_ratePending = true;
    m_staticBegan = m_movingBegan = false;
    m_firstEpochPending = true;
    // Only a ring buffer keeps a start time per slot; it is stored with the first epoch that gets
    // as far as logEpoch.
    m_slotTimePending = m_settings.getMdbType() == 2;
    m_slotsInUse = 1;
    // Log mode 3 measures the silence of the reference from here until the first reference
    // observation arrives.
    m_lastReference = pcClockMs();
    setLoggingInterval();
    if (m_links.rates != nullptr && !m_rateAttached) {
        m_links.rates->getObsRateList()->attach(&m_rateNode);
        m_rateAttached = true;
    }
    if (m_preprocessorOk) {
        // Refused only by a preprocessor that could not be made, which
        // m_preprocessorOk rules out.
        (void)m_preprocessor->SetSmoothingInterval(m_settings.getObsSmoothing() ? m_interval : 1);
    }
    m_refKnown = false;
    m_lastEpochKnown = false;

    m_file = std::make_unique<MdbFileC>();
    addComponent(m_file.get());

    const BSS::HAL::MemDeviceType medium = m_settings.getStorageMedia();
    unsigned char result = MdbFileC::OPEN_FAILED;
    if (m_settings.getMdbType() == 2) {
        unsigned char files = m_settings.getNoOfRingBuffFiles();
        result = m_file->openRingBuffer(m_survey.mdbName, medium, &files, &m_oldestSlot, &m_currentSlot);
        if (result != MdbFileC::OPEN_FAILED) {
            openIndexFile(true);
            // A newest slot below the oldest one means the ring has wrapped: with 8 files, current
            // slot 2 and oldest slot 3, all 9 slots are in use and nextRingSlot goes straight to
            // reusing the oldest.
            m_slotsInUse = m_currentSlot < m_oldestSlot ? files + 1u : 1u;
        }
    } else {
        char name[MdbFileC::NAME_SIZE];
        std::snprintf(name, sizeof name, "%s", m_survey.mdbName);
        if (m_settings.getIsRinexFormat()) {
            GpsC split;
            m_settings.getFileSplitTime(split);
            // Replaces the survey's name with a generated one, which is why it comes before the
            // file is opened.
            m_file->makeGeneratedName(medium, split, m_settings.getInstrumentId(), m_settings.getSplitFilesOn(), false,
                                      name);
        }
        result = m_file->openFirst(name, medium, m_settings.getIsRinexFormat());
    }
    if (result == MdbFileC::OPEN_FAILED) {
        return;
    }
    char fileName[2 * MdbFileC::NAME_SIZE];
    getFileName(fileName);
    const GpsC now = GpsC::getCurrentTime();
    std::printf("Create First File %s Week: %d  MSecs %ld \n", fileName, now.getWeek(),
                static_cast<long>(now.getMilliseconds()));
    if (m_settings.getMdbType() != 2) {
        // Has to come before the serial numbers are compared, because the stored serial number is
        // read from this index. For a ring buffer the index is already open by now.
        openIndexFile(false);
    }
    unsigned long serial = 0;
    if (m_links.hardware != nullptr) {
        (void)m_links.hardware->getNvRamController()->getSerialNo(&serial); // unknown: 0
    }
    // A continued file whose index holds no valid serial number is treated like one of another
    // instrument.
    if (result == MdbFileC::OPEN_CONTINUED && (!m_serialKnown || m_storedSerial != serial)) {
        // Another instrument wrote this file: this one starts the next.
        m_file->close();
        if (m_file->openNext(m_settings.getInstrumentId(), m_settings.getIsRinexFormat()) == RC_OK) {
            result = MdbFileC::OPEN_CREATED;
        }
        openIndexFile(false);
    }
    const uint32_t serial32 = static_cast<uint32_t>(serial);
    const uint8_t set = 1;
    // Stored only now, so that the number goes into the index of the file that is really used.
    storeIndex(SLOT_SERIAL, sizeof serial32, &serial32);
    storeIndex(SLOT_SERIAL_SET, sizeof set, &set);
    // Deleting belongs to split series only. An object left from earlier is kept and just told the
    // new file name below.
    if (m_settings.getDeleteFilesOn() && m_settings.getSplitFilesOn() && !m_autoFiles) {
        m_autoFiles = std::make_unique<AutoFileHandlingC>(m_task);
        GpsC after;
        m_settings.getDeleteFilesAfter(after);
        m_autoFiles->setParameters(true, m_settings.getIsRinexFormat(), after);
        addComponent(m_autoFiles.get());
    }
    if (m_autoFiles) {
        char directory[MdbFileC::NAME_SIZE], base[MdbFileC::NAME_SIZE], extension[MdbFileC::EXTENSION_SIZE];
        m_file->getDirectory(directory);
        m_file->getBaseName(base);
        m_file->getExtension(extension);
        m_autoFiles->setCurrentFile(directory, base, extension);
    }
    // The state lock is still held, so a handler that sees this flag writes its first record after
    // the header block, not before it.
    m_logging = true;
    writeHeaderBlock(result == MdbFileC::OPEN_CREATED, now);
}

// Does nothing without an index, so logging goes on when the index could not be created. A write
// that fails on an open index is a panic, because the index would no longer match its file.
void MdbEventRecorderC::storeIndex(unsigned short slot, unsigned short length, const void* data)
{
    if (m_index) {
        if (const long rc = m_index->add(slot, length, data); rc != RC_OK) {
            SYS_PANIC("index record stored:%lx, %lx", slot, rc);
        }
    }
}

// Closes the index of the previous file and opens the one belonging to the current file, or
// creates it. From an existing index it reads back which ephemerides and almanac the file holds,
// who wrote it and when the ring slots began.
void MdbEventRecorderC::openIndexFile(bool firstRingFile)
{
    if (m_index) {
        (void)m_index->close(); // every write was flushed: a failed close loses nothing
        m_index.reset();
    }
    char directory[MdbFileC::NAME_SIZE], base[MdbFileC::NAME_SIZE], extension[MdbFileC::EXTENSION_SIZE];
    m_file->getDirectory(directory);
    m_file->getBaseName(base);
    if (firstRingFile) {
        m_file->getIndexExtension(extension);
    } else {
        char current[MdbFileC::EXTENSION_SIZE];
        m_file->getExtension(current);
        // The index extension is derived from the one of the current data file, so the two stay a
        // pair through every file change.
        MdbFileC::makeIndexExtension(current, extension);
    }
    const std::string path = std::string(directory) + base + "." + extension;
    const GpsC now = GpsC::getCurrentTime();
    std::printf("Create INI File %s Week: %d  MSecs %ld \n", path.c_str(), now.getWeek(),
                static_cast<long>(now.getMilliseconds()));
    m_index = std::make_unique<CDT::SimpleIndexedFileC>(path.c_str());
    const bool existed = m_index->open() == RC_OK;
    if (!existed && m_index->create(INDEX_SLOTS) != RC_OK) {
        std::printf("Index file %s could not be created\n", path.c_str());
        m_index.reset();
        return;
    }
    storeIndex(SLOT_MAGIC, sizeof INDEX_MAGIC, &INDEX_MAGIC);
    // A new index has nothing to read back.
    if (!existed) {
        return;
    }
    // Everything is forgotten before reading, so a record that is missing or has an unexpected
    // length leaves its item unknown, and the item is written to the file again.
    std::fill(std::begin(m_ephemerisKnown), std::end(m_ephemerisKnown), false);
    m_almanacKnown = false;
    std::fill(std::begin(m_slotTimes), std::end(m_slotTimes), GpsC());
    m_serialKnown = false;
    unsigned char buffer[RING_SLOTS * 6];
    // Holds the size of the buffer going in and the size of the record coming out, so it is set
    // anew before each read.
    unsigned short length = sizeof buffer;
    if (m_index->read(SLOT_ALMANAC, length, buffer) == RC_OK && length == 6) {
        const unsigned char* at = buffer;
        m_almanacTime = takeTime(at);
        m_almanacKnown = true;
    }
    length = sizeof buffer;
    if (m_index->read(SLOT_EPHEMERIDES, length, buffer) == RC_OK && length == POS_MAX_PRN * 6) {
        const unsigned char* at = buffer;
        for (unsigned s = 0; s < POS_MAX_PRN; ++s) {
            const GpsC pair = takeTime(at);
            m_ephemerisWeek[s] = pair.getWeek();
            m_ephemerisToe[s] = pair.getMilliseconds();
            // writeEphemerisOf stores zeros for a satellite it has not written, so a pair of zeros
            // means unknown here.
            m_ephemerisKnown[s] = pair.getWeek() != 0 || pair.getMilliseconds() != 0;
        }
    }
    uint32_t serial = 0;
    uint8_t set = 0;
    length = sizeof serial;
    const bool serialRead = m_index->read(SLOT_SERIAL, length, &serial) == RC_OK && length == sizeof serial;
    length = sizeof set;
    // The flag tells a stored serial number of 0 from a number that was never set.
    if (serialRead && m_index->read(SLOT_SERIAL_SET, length, &set) == RC_OK && set == 1) {
        m_storedSerial = serial;
        m_serialKnown = true;
    }
    length = sizeof buffer;
    if (m_index->read(SLOT_RING_TIMES, length, buffer) == RC_OK && length == sizeof buffer) {
        const unsigned char* at = buffer;
        for (GpsC& t : m_slotTimes) {
            t = takeTime(at);
        }
    }
}

// Asked before records are written: while the medium is full or unreadable they are dropped, and
// once there is space again logging goes on in the same file.
bool MdbEventRecorderC::storageAvailable()
{
    if (m_settings.getMdbType() == 2) {
        // A ring buffer reuses its own slots, so it does not depend on free space.
        return true;
    }
    unsigned long space = 0;
    if (m_links.hardware == nullptr ||
        m_links.hardware->getMemDeviceController()->getAvailableSpace(m_settings.getStorageMedia(), &space) != RC_OK ||
        space == 0) {
        return false;
    }
    m_lastFreeSpace = space;
    return true;
}

// Collects versions, instrument id and hardware figures for the equipment record. Each source may
// be missing, and its fields then keep their initial values.
void MdbEventRecorderC::fillEquipment(MdbEquipmentT& e)
{
    if (m_links.configurator != nullptr) {
        QCF::CorvoVersionC versions;
        m_links.configurator->getVersion(versions);
        const auto pair = [&versions](unsigned word) {
            const SDI::VersionInfoC& v = versions.words[word];
            return MdbEquipmentT::VersionT{v.getRelease(), v.getVersion()};
        };
        e.firmware = pair(QCF::CorvoVersionC::FIRMWARE + 2);
        e.firmwareBoot = pair(QCF::CorvoVersionC::FIRMWARE);
        e.measurementEngine = pair(QCF::CorvoVersionC::ENGINE_FIRST);
    }
    std::memcpy(e.instrumentId, m_settings.getInstrumentId(), sizeof e.instrumentId);
    if (m_links.hardware != nullptr) {
        BSS::HAL::CommonNvRamControllerC* nvram = m_links.hardware->getNvRamController();
        char equipment[64] = {};
        // A figure the NV-RAM does not hold is recorded as its initial value.
        (void)nvram->getEquipmentNo(equipment);
        std::memcpy(e.equipmentNo, equipment, sizeof e.equipmentNo);
        unsigned long serial = 0, build = 0;
        // Stays 0xFFFF if the sensor type cannot be read, and goes through receiverTypeCode in
        // that form.
        unsigned short sensor = 0xFFFF;
        (void)nvram->getSerialNo(&serial);
        (void)nvram->getBuildNo(&build);
        (void)nvram->getSensorType(&sensor);
        e.serialNo = static_cast<uint32_t>(serial);
        e.buildNo = static_cast<uint32_t>(build);
        e.receiverTypeCode = receiverTypeCode(sensor);
    }
}

void MdbEventRecorderC::fillDeviceStatus(MdbDeviceStatusT& s)
{
    short celsius = 0;
    if (m_links.firmwareHardware != nullptr && m_links.firmwareHardware->getTemperature(celsius) == RC_OK) {
        s.temperature = celsius;
    }
    if (m_links.hardware == nullptr) {
        return;
    }
    // The battery places in the record follow this order of types, so the first place holds type 3
    // and the third type 1. Another order would assign the levels to the wrong batteries.
    static constexpr BSS::HAL::EFI_BAT_TYPE ORDER[4] = {3, 4, 1, 2};
    for (unsigned i = 0; i < 4; ++i) {
        BSS::HAL::EFI_BATTERY_CONDITION condition{};
        const bool known = m_links.hardware->getEFIController()->GetBatteryCondition(ORDER[i], &condition) == RC_OK &&
                           condition.present != 0;
        // -1 means that the battery is absent or could not be read, as opposed to an empty one at
        // 0.
        s.battery[i] = known ? static_cast<int8_t>(condition.capacityLevel) : -1;
    }
    // Only good or not good is known of the backup battery, so it is recorded as 100 or -1.
    s.backupBattery = m_links.hardware->isBackupBatteryOk() ? 100 : -1;
    unsigned long total = 0, free = 0;
    BSS::HAL::MemDeviceControllerC* devices = m_links.hardware->getMemDeviceController();
    // Both figures are needed: the used space is their difference, so neither is recorded if one
    // cannot be read.
    if (devices->getSpace(m_settings.getStorageMedia(), &total) == RC_OK &&
        devices->getFreeSpace(m_settings.getStorageMedia(), &free) == RC_OK) {
        s.usedSpace = static_cast<uint32_t>(total - free);
        s.freeSpace = static_cast<uint32_t>(free);
    }
}

void MdbEventRecorderC::writeAntenna()
{
    POS_ANT_INFO info{};
    if (POS_CTL_GetAntennaInfo(&info) == RC_OK) {
        CDT::FIL::AntennaT antenna;
        CSC::convertPosAntennaToAntenna(info, antenna);
        m_file->writeAntenna(antenna);
    }
}

void MdbEventRecorderC::writeEventDescriptions()
{
    MdbEventDescriptionT entries[2];
    unsigned char count = 0;
    for (unsigned char input : {1, 2}) {
        const uint8_t info = input == 1 ? m_settings.getInfoToLogCh1() : m_settings.getInfoToLogCh2();
        if (info != 0 && m_links.events != nullptr) {
            // The entries are packed: if only input 2 is logged it stands in entries[0] and is
            // told apart by its input number.
            entries[count].input = input;
            m_links.events->getExtEventDescription(input, entries[count].description);
            ++count;
        }
    }
    m_file->writeEventDescriptions(count, entries);
}

// Writes what a reader needs before the first epoch. File header, survey and equipment go only
// into a new file. The rest is written again when a file is continued, since antenna, position or
// device state may have changed meanwhile.
void MdbEventRecorderC::writeHeaderBlock(bool newFile, const GpsC& time)
{
    const BSS::HAL::MemDeviceType medium = m_settings.getStorageMedia();
    if (newFile) {
        MdbEquipmentT equipment;
        fillEquipment(equipment);
        m_file->writeFileHeader();
        m_file->writeSurveyInfo(m_survey.jobName, m_survey.description, m_survey.creator, m_survey.agency);
        m_file->writeEquipment(medium, equipment);
    }
    m_file->writeTimeTag(0, time);
    writeAntenna();
    if (m_links.status != nullptr) {
        float height = 0.0f;
        bool vertical = true;
        m_links.status->getMovingAntennaHeight(height, vertical);
        m_file->writeMovingAntennaHeight(height, vertical);
    }
    double xyz[3] = {0.0, 0.0, 0.0};
    bool haveCoordinates = false;
    if (m_links.status != nullptr) {
        // The approximate position is the last one the status controller offers for kind 2;
        // failing that the initial coordinates from the NV-RAM, and failing those zeros.
        const unsigned short handle = m_links.status->getPositionHandleLast(2);
        ODM::PositionC position;
        if (handle != 0xFFFF && m_links.status->getPosition(handle, &position, nullptr) == RC_OK) {
            xyz[0] = position.getCoords().getOrd1();
            xyz[1] = position.getCoords().getOrd2();
            xyz[2] = position.getCoords().getOrd3();
            haveCoordinates = true;
        }
    }
    if (!haveCoordinates && m_links.hardware != nullptr &&
        m_links.hardware->getNvRamController()->getInitCoords(xyz[0], xyz[1], xyz[2]) != RC_OK) {
        xyz[0] = xyz[1] = xyz[2] = 0.0;
    }
    m_file->writeApproxPosition(xyz[0], xyz[1], xyz[2]);
    // Log mode 1 writes static epochs only, so the second rate is given as 0 there.
    m_file->writeLoggingRates(m_interval, m_settings.getMdbLogMode() == 1 ? 0 : m_interval);
    m_file->writeTimeZone(BSS::TIM::TimeZoneC::getSystemTimeZone().getTimeShift(), GpsC::getGpsUTCLeapSeconds());
    MdbDeviceStatusT status;
    fillDeviceStatus(status);
    m_file->writeDeviceStatus(status);
    if (m_settings.getInfoToLogCh1() != 0 || m_settings.getInfoToLogCh2() != 0) {
        writeEventDescriptions();
    }
    if (newFile) {
        // A new file holds no ephemeris or almanac yet, so everything known is written into it. In
        // a continued file the flags stay as they are and only what is missing follows.
        std::fill(std::begin(m_ephemerisKnown), std::end(m_ephemerisKnown), false);
        m_almanacKnown = false;
    }
    writeEphemerides();
    writeAlmanacIfNew();
    writeRefStationIfChanged(true);
}

// Writes the ephemeris of one satellite unless this file already holds the one with the same week
// and toe. Satellite numbers run from 1 to POS_MAX_PRN, and a number outside, or an ephemeris not
// marked valid, is ignored.
void MdbEventRecorderC::writeEphemerisOf(uint8_t prn, int16_t issue)
{
    POS_SAT_EPHEMERIS e{};
    if (prn < 1 || prn > POS_MAX_PRN || POS_SAT_GetEphemeris(prn, issue, &e) != RC_OK || e.valid == 0) {
        return;
    }
    const unsigned s = prn - 1u;
    if (m_ephemerisKnown[s] && m_ephemerisWeek[s] == e.week && m_ephemerisToe[s] == e.toe) {
        return;
    }
    if (m_file->writeEphemeris(e) != RC_OK) {
        // Nothing is remembered of a failed write, so the next notification for this satellite
        // tries again.
        return;
    }
    m_ephemerisKnown[s] = true;
    m_ephemerisWeek[s] = e.week;
    m_ephemerisToe[s] = e.toe;
    // Per satellite the week and toe as they are.
    unsigned char buffer[POS_MAX_PRN * 6];
    unsigned char* at = buffer;
    for (unsigned i = 0; i < POS_MAX_PRN; ++i, at += 6) {
        const uint16_t week = m_ephemerisKnown[i] ? m_ephemerisWeek[i] : 0;
        const uint32_t toe = m_ephemerisKnown[i] ? m_ephemerisToe[i] : 0;
        at[0] = static_cast<unsigned char>(week);
        at[1] = static_cast<unsigned char>(week >> 8);
        for (int b = 0; b < 4; ++b) {
            at[2 + b] = static_cast<unsigned char>(toe >> (8 * b));
        }
    }
    // The index keeps all satellites in one record, so the whole table is stored again for each
    // new ephemeris.
    storeIndex(SLOT_EPHEMERIDES, sizeof buffer, buffer);
}

void MdbEventRecorderC::writeEphemerides()
{
    for (uint8_t prn = 1; prn <= POS_MAX_PRN; ++prn) {
        writeEphemerisOf(prn, -1);
    }
}

// Writes the almanac once per file for each reference time and remembers that time in the index,
// so a restart that continues the file does not repeat it.
void MdbEventRecorderC::writeAlmanacIfNew()
{
    POS_SAT_ALMANAC almanac{};
    if (POS_SAT_GetAlmanac(&almanac) != RC_OK || (m_almanacKnown && almanac.ref_time == m_almanacTime)) {
        return;
    }
    if (m_file->writeAlmanac(almanac) != RC_OK) {
        return;
    }
    m_almanacKnown = true;
    m_almanacTime = almanac.ref_time;
    unsigned char buffer[6];
    unsigned char* at = buffer;
    putTime(at, m_almanacTime);
    storeIndex(SLOT_ALMANAC, sizeof buffer, buffer);
}

// Writes the reference station if it has coordinates and differs from the one written last. With
// always set it is written regardless, which header blocks use so that each one is complete in
// itself.
void MdbEventRecorderC::writeRefStationIfChanged(bool always)
{
    POS_REF_POINT point{};
    POS_REF_PARAMETERS parameters{};
    if (POS_REF_GetPosition(0, 0, &point) != RC_OK || !(point.point.valid1 & POS_V1_COORDS)) {
        return;
    }
    // A station whose parameters have not arrived yet is written with empty
    // ones; the next change of them writes it again.
    (void)POS_REF_GetParameters(static_cast<uint32_t>(point.station_id), &parameters);
    if (!always && m_refKnown && sameReference(point, parameters, m_refPoint, m_refParameters)) {
        return;
    }
    unsigned char type = 0;
    CSC::convertPosRcvTypeToRcvType(parameters.rcv_type, type);
    if (m_file->writeRefStation(point, parameters, receiverTypeCode(type)) == RC_OK) {
        // Remembered only after a successful write, so a station that could not be stored still
        // counts as changed.
        m_refPoint = point;
        m_refParameters = parameters;
        m_refKnown = true;
    }
}

// Tells whether a new file is due before this epoch, which is when the epoch falls into another
// split interval than the one before. With an hour, 3600000 ms, an epoch at 7199000 ms of the week
// lies in interval 1 and one at 7200000 ms in interval 2, so the latter splits. The start of a new
// week brings the number back to 0 and splits as well.
bool MdbEventRecorderC::splitDue(const POS_OBSERVATION& epoch)
{
    GpsC splitTime;
    m_settings.getFileSplitTime(splitTime);
    const int64_t splitMs = splitTime.getTotalMs();
    if (splitMs <= 0) {
        return false; // no split time: the file is never split
    }
    const int64_t interval = static_cast<int64_t>(epoch.time.getMilliseconds()) / splitMs;
    bool split = false;
    if ((interval != m_splitInterval && m_splitInterval != -1) || m_splitDeferred) {
        if (m_settings.getTracksSplitOn()) {
            split = true;
        } else if (epoch.status & 0x01) {
            // A static occupation should stay in one file, so the split is put off until it is
            // over.
            m_splitDeferred = true;
        } else if (m_pointStored || !m_splitDeferred) {
            // Reached by a moving epoch. An ordinary split happens at once, while one that was put
            // off also waits until the point of the occupation has been stored or cancelled.
            split = true;
        }
    }
    if (split) {
        m_splitDeferred = false;
    }
    // Moves on even when the split was put off; from then on only m_splitDeferred remembers that
    // one is owed.
    m_splitInterval = interval;
    return split;
}

// Ends the running state and the file before the next one opens. It needs the state and time of
// the last epoch, so it has to run before beginNextFile resets them.
void MdbEventRecorderC::closeCurrentFile(const POS_OBSERVATION& epoch)
{
    if (m_state != STATE_NONE && m_lastEpochKnown) {
        // Depends on the numeric values of the states: the end codes are 6 after moving and 7
        // after static, as observationState writes them.
        m_file->writeObsState(static_cast<unsigned char>(m_state + 6), m_lastEpochTime, m_lastEpochTime);
    }
    if (epoch.status & 0x01) {
        writeStateChangePoint(epoch);
    }
    // Tag 1 closes the file, as tag 0 in the header block opened it.
    m_file->writeTimeTag(1, epoch.time);
    m_file->close();
}

void MdbEventRecorderC::openedNextFile(const GpsC& time)
{
    char name[2 * MdbFileC::NAME_SIZE];
    getFileName(name);
    std::printf("Open Next File %s Week: %d  MSecs %ld \n", name, time.getWeek(), static_cast<long>(time.getMilliseconds()));
    if (m_autoFiles) {
        char directory[MdbFileC::NAME_SIZE], base[MdbFileC::NAME_SIZE], extension[MdbFileC::EXTENSION_SIZE];
        m_file->getDirectory(directory);
        m_file->getBaseName(base);
        m_file->getExtension(extension);
        // Protects the new file from the automatic deletion, and from now on leaves the previous
        // file open to it.
        m_autoFiles->setCurrentFile(directory, base, extension);
    }
}

void MdbEventRecorderC::nextFile(const POS_OBSERVATION& epoch)
{
    const bool staticEpoch = epoch.status & 0x01;
    closeCurrentFile(epoch);
    if (staticEpoch) {
        // Notes that the occupation runs over a file change. The note goes out with the points
        // written from here on, and is cleared once storePoint or writeCanceledPoint has passed it
        // on.
        m_fileChange = 1;
    }
    m_pointStored = false;
    m_splitDeferred = false;
    beginNextFile(m_file->openNext(m_settings.getInstrumentId(), m_settings.getIsRinexFormat()) == RC_OK,
                  epoch.time);
}

void MdbEventRecorderC::beginNextFile(bool changed, const GpsC& time)
{
    if (changed) {
        openedNextFile(time);
        // The new index has to be open before the header block, because writing ephemerides and
        // almanac stores entries in it.
        openIndexFile(false);
    }
    // A change that failed left the writer in the file it came from, whose
    // index stays: it goes on as a continued file does after a restart.
    writeHeaderBlock(changed, time);
    // Without a state the next epoch writes its begin record anew, and m_newFile lets
    // observationState choose the codes for the first state in a file.
    m_state = STATE_NONE;
    m_lastEpochKnown = false;
    m_newFile = changed;
}

// Moves the ring on by one file. With 3 files the ring has the slots 0 to 3: until all four are in
// use the next one is opened, and after that the oldest is overwritten.
void MdbEventRecorderC::nextRingSlot(const POS_OBSERVATION& epoch)
{
    const unsigned files = m_settings.getNoOfRingBuffFiles();
    bool changed = false;
    if (m_slotsInUse < files + 1u) {
        closeCurrentFile(epoch);
        changed = m_file->openNext(m_settings.getInstrumentId(), false) == RC_OK;
        if (changed) {
            ++m_slotsInUse;
        }
    } else {
        const bool staticEpoch = epoch.status & 0x01;
        closeCurrentFile(epoch);
        if (staticEpoch) {
            m_fileChange = 1;
        }
        changed = m_file->reuseOldestRingSlot() == RC_OK;
        if (changed) {
            // The mark of the oldest slot moves on only when the start time of the reused slot is
            // stored, so the two change together.
            m_advanceOldest = true;
        }
    }
    beginNextFile(changed, epoch.time);
    if (!changed) {
        return; // the slot and its start time stay
    }
    char extension[MdbFileC::EXTENSION_SIZE];
    m_file->getExtension(extension);
    // The slot number is taken from the file extension, and an extension without a number counts
    // as slot 0.
    const int slot = extensionSequence(extension);
    m_currentSlot = static_cast<uint8_t>(slot < 0 ? 0 : slot);
    m_slotTimePending = true;
}

// Writes a point that marks the change of state, with the latest position of kind 1. Without one
// it uses the initial coordinates from the NV-RAM, or zeros, with the current time, so the mark
// itself is always attempted.
void MdbEventRecorderC::writeStateChangePoint(const POS_OBSERVATION& epoch)
{
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    bool found = false;
    if (m_links.status != nullptr) {
        const unsigned short handle = m_links.status->getPositionHandleLast(1);
        found = handle != 0xFFFF && m_links.status->getPosition(handle, &position, &meas) == RC_OK;
    }
    if (!found) {
        double xyz[3] = {0.0, 0.0, 0.0};
        if (m_links.hardware == nullptr ||
            m_links.hardware->getNvRamController()->getInitCoords(xyz[0], xyz[1], xyz[2]) != RC_OK) {
            xyz[0] = xyz[1] = xyz[2] = 0.0;
        }
        position.getCoords() = ODM::CoordinatePointC(xyz[0], xyz[1], xyz[2]);
        meas.time = GpsC::getCurrentTime();
    }
    (void)epoch;
    // The mark is no measured occupation, so no occupation time may come along from the fetched
    // data.
    meas.occupationTime = SDI::GPSTimeC();
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
    if (m_settings.getMdbType() == 2) {
        // In a ring buffer the mark carries the first 16 characters of the survey's name as its
        // id.
        std::snprintf(point.pointId, sizeof point.pointId, "%.16s", m_survey.mdbName);
    }
    m_file->writePoint(&position, &meas, point, MdbPointExtraT{2, POINT_STATE_CHANGE}, MdbEventTimeT{}, 0);
}

// At the start of a static period a receiver working as a reference also records the position it
// sends out, so that the file holds the coordinates its observations belong to. Outside reference
// mode nothing is written.
void MdbEventRecorderC::writeReferenceOutPoint(const POS_OBSERVATION& epoch)
{
    if (m_links.status == nullptr || !m_links.status->isRefMode()) {
        return;
    }
    unsigned char coordType = 0;
    POS::PositionC position;
    unsigned long number = 0;
    char16_t name[20] = {};
    bool hasHeight = false;
    SDI::GPSAntHeightImplC height;
    if (m_links.status->getRefOutPosition(coordType, position, &number, name, &hasHeight, &height) != RC_OK) {
        return;
    }
    position.setCoordinateSourcePos(ODM::PositionC::CoordinateSourceEnumT{COORDINATE_SOURCE_REFERENCE});
    SDI::GPSMeasDataImplC meas;
    // The position sent out is set rather than measured, so it takes its time from the epoch.
    meas.time = epoch.time;
    if (hasHeight) {
        meas.setAntHeight(height);
    }
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
    point.pointValue = static_cast<uint32_t>(number);
    BSS_UTI_WCharToUtf8(name, BSS_UTI_wcslen(name), sizeof point.pointId, point.pointId);
    // Written as a stored point: its kind is none of the special ones.
    m_file->writePoint(&position, &meas, point, MdbPointExtraT{2, 0}, MdbEventTimeT{}, 0);
}

// Compares the epoch with the previous one and writes state records at a change. Codes 4 and 5
// begin moving and static, 6 and 7 end them. The first state in a new file adds 8 if the state
// before the file change was the same and 24 if not, so moving gives 12 or 28 and static 13 or 29.
void MdbEventRecorderC::observationState(const POS_OBSERVATION& epoch)
{
    const uint8_t now = (epoch.status & 0x01) ? STATE_STATIC : STATE_MOVING;
    const GpsC own = epoch.time;
    const GpsC period = epoch.aux_time;
    // The auxiliary time works as the start of the current period: if it changes while the state
    // stays the same, another period has begun between two epochs.
    const bool continues = m_lastEpochKnown && period == m_lastPeriodStart;
    const GpsC e = m_lastEpochKnown ? m_lastEpochTime : own;
    m_staticBegan = m_movingBegan = false;
    if (now == m_state && continues) {
        // nothing changed
    } else if (now == STATE_MOVING && m_state == STATE_NONE) {
        const unsigned char flags = m_newFile ? (m_lastStatic == STATE_MOVING ? 12 : 28) : 4;
        m_newFile = false;
        m_file->writeObsState(flags, own, own);
        m_movingBegan = true;
    } else if (now == STATE_MOVING && m_state == STATE_STATIC) {
        // The end record carries the time of the last epoch of the old state, the begin record the
        // time of this one.
        m_file->writeObsState(7, period, e);
        m_file->writeObsState(4, period, own);
        m_movingBegan = true;
    } else if (now == STATE_STATIC && m_state == STATE_NONE) {
        const unsigned char flags = m_newFile ? (m_lastStatic == STATE_STATIC ? 13 : 29) : 5;
        m_newFile = false;
        m_file->writeObsState(flags, own, own);
        m_staticBegan = true;
        writeStateChangePoint(epoch);
        writeReferenceOutPoint(epoch);
    } else if (now == STATE_STATIC && m_state == STATE_MOVING) {
        m_file->writeObsState(6, period, e);
        m_file->writeObsState(5, period, own);
        m_staticBegan = true;
        writeStateChangePoint(epoch);
        writeReferenceOutPoint(epoch);
    } else if (now == STATE_MOVING) {
        // Moving before and after, but in a new period: the static state in between fell between
        // two epochs, so it is written in after the fact and moving begins again.
        m_file->writeObsState(6, e, e);
        m_file->writeObsState(5, e, e);
        m_file->writeObsState(3, period, period);
        m_file->writeObsState(4, period, own);
    } else {
        // The counterpart for static: a move between two occupations went unseen and is written
        // in, so that the occupations do not run together. The new one also gets its own mark
        // below.
        m_file->writeObsState(7, e, e);
        m_file->writeObsState(4, e, e);
        m_file->writeObsState(6, period, own);
        m_file->writeObsState(5, period, own);
        writeStateChangePoint(epoch);
    }
    m_state = now;
    // Unlike m_state this survives a file change, which is how the first record of the next file
    // knows what went before.
    m_lastStatic = now;
    m_lastEpochTime = own;
    m_lastPeriodStart = period;
    m_lastEpochKnown = true;
}

void MdbEventRecorderC::statisticsAndRate(const POS_OBSERVATION& epoch, bool written)
{
    const uint8_t mode = m_settings.getMdbLogMode();
    const bool staticEpoch = epoch.status & 0x01;
    if (written && m_links.statistics != nullptr) {
        m_links.statistics->loggedEpoch(epoch);
    }
    // Moving epochs are not announced in log mode 1, since that mode does not log them.
    if (mode != 0 && !(mode == 1 && !staticEpoch) && m_links.epochSubject != nullptr) {
        m_links.epochSubject->notify(m_links.slot, staticEpoch ? 1 : 0);
    }
    if (m_links.loggingStateSubject != nullptr) {
        m_links.loggingStateSubject->notify(written ? 1 : 0, 0);
    }
    // The node in the rate list asks for observations at the rate the recorder needs. Mode 0 asks
    // for 0, mode 1 switches between the interval and 0 as static and moving periods begin, and
    // the other modes set the interval once after a start or a change of settings.
    unsigned long rate = m_rateNode.getRate();
    bool changed = false;
    if (mode == 0) {
        changed = rate != 0;
        rate = 0;
    } else if (mode == 1) {
        if (m_staticBegan) {
            rate = m_interval;
            changed = true;
        } else if (m_movingBegan) {
            rate = 0;
            changed = true;
        }
    } else if (m_ratePending) {
        rate = m_interval;
        changed = true;
    }
    m_ratePending = false;
    if (changed && m_links.rates != nullptr && m_rateAttached) {
        // The node is out of the list while its rate changes and comes back with the new one, so
        // the list never holds it with a rate it was not attached with.
        m_links.rates->getObsRateList()->detach(&m_rateNode);
        m_rateNode.setRate(rate);
        m_links.rates->getObsRateList()->attach(&m_rateNode);
    } else if (changed) {
        m_rateNode.setRate(rate);
    }
}

void MdbEventRecorderC::logEpoch(const POS_OBSERVATION& epoch)
{
    bool written = false;
    const uint8_t mode = m_settings.getMdbLogMode();
    const bool staticEpoch = epoch.status & 0x01;
    const auto write = [&] {
        written = m_file->writeObservation(epoch) == RC_OK;
        m_epochLogged = true;
        m_lastLogged = epoch.time;
    };
    // Mode 2 writes every epoch that gets here, mode 1 only static ones.
    if (mode == 2 || (mode == 1 && staticEpoch)) {
        write();
    } else if (mode == 1) {
        m_epochLogged = false;
    } else if (mode == 3) {
        GpsC after, minimum;
        m_settings.getMdbLogAfterTime(after);
        m_settings.getMdbLogForMinimum(minimum);
        const int64_t t = epoch.time.getTotalMs();
        const int64_t r = m_lastReference;
        // Mode 3 fills gaps in the reference data. With an after time of 60 s and a minimum of 300
        // s, a reference silent since 0 s opens the window at 60 s. If its data comes back at 200
        // s and keeps coming, the window still runs to 360 s, because both the minimum and the
        // return of the data are needed to close it.
        if (t >= r + after.getTotalMs() && !m_windowOpen) {
            m_windowOpen = true;
            m_windowStart = epoch.time;
        }
        const int64_t w = m_windowStart.getTotalMs();
        if (m_windowOpen && t >= w) {
            write();
            if (t >= w + minimum.getTotalMs() && t <= r + after.getTotalMs()) {
                // The epoch that closes the window has already been written and is the last one in
                // it.
                m_windowOpen = false;
                m_epochLogged = false;
            }
        }
    }
    statisticsAndRate(epoch, written);
}

// Notes when the current slot began and stores the times of all slots in one index record, so that
// a restart finds them again.
void MdbEventRecorderC::storeSlotStartTime(const GpsC& time)
{
    if (m_currentSlot < RING_SLOTS) {
        m_slotTimes[m_currentSlot] = time;
    }
    if (m_advanceOldest) {
        // The oldest slot moves on with a wrap: with 8 files slot 7 is followed by 8, and 8 by 0.
        m_oldestSlot = static_cast<uint8_t>(m_oldestSlot + 1 > m_settings.getNoOfRingBuffFiles() ? 0 : m_oldestSlot + 1);
        m_advanceOldest = false;
    }
    unsigned char buffer[RING_SLOTS * 6];
    unsigned char* at = buffer;
    for (const GpsC& t : m_slotTimes) {
        putTime(at, t);
    }
    storeIndex(SLOT_RING_TIMES, sizeof buffer, buffer);
}

// The main path of the data: an epoch is fetched, counted, used to decide on a split, turned into
// state records, then filtered and logged. The split comes before the state records, so that an
// epoch that starts a new file is described completely in that file.
void MdbEventRecorderC::onObservation(unsigned short handle, unsigned long)
{
    GuardC guard(m_stateLock);
    if (!m_logging || !storageAvailable()) {
        return;
    }
    POS_OBSERVATION epoch{};
    if (POS_ROV_GetObservation(handle, &epoch) != RC_OK) {
        return;
    }
    if (m_settings.getMdbType() == 2) {
        // In a ring buffer the settings and not the receiver decide whether an epoch is static,
        // which is bit 0 of the status.
        epoch.status = static_cast<uint8_t>((epoch.status & ~1u) | (m_settings.getDynamicMode() ? 0u : 1u));
    }
    if (m_links.statistics != nullptr) {
        m_links.statistics->newEpoch(epoch);
        if (!POS_CTL_IsL2Active()) {
            const unsigned tracked = m_links.statistics->getNumSatsTrackedFor(TWO_MINUTES_MS);
            if (tracked >= 4) {
                // The warning is armed by four or more satellites and given once when fewer
                // remain. It needs four again before it can repeat, so a long shortage does not
                // notify with every epoch.
                m_fewSatsArmed = true;
            } else if (m_fewSatsArmed && m_links.satellitesSubject != nullptr) {
                m_links.satellitesSubject->notify(m_links.statistics->getStaticMode() ? 1 : 0, 0);
                m_fewSatsArmed = false;
            }
        }
    }
    if (epoch.kind == MEASUREMENT_UNKNOWN || epoch.kind == MEASUREMENT_NONE) {
        // Such epochs have been counted by the statistics but neither split the file nor change
        // the state nor get logged.
        return;
    }
    if (m_settings.getSplitFilesOn() && splitDue(epoch)) {
        if (m_settings.getMdbType() == 2) {
            nextRingSlot(epoch);
        } else {
            nextFile(epoch);
        }
    }
    observationState(epoch);
    // An interval of 0 logs no epoch (and divides nothing).
    if (m_interval == 0 || epoch.time.getMilliseconds() % m_interval != 0 || !(epoch.status & 0x02) ||
        !hasValidEntry(epoch)) {
        // The state records have been written by now, so a change of state is in the file even if
        // it falls between two logging intervals. With an interval of 1000 ms an epoch at 5000 ms
        // goes on and one at 5200 ms ends here.
        return;
    }
    if (m_preprocessorOk && m_preprocessor->NewObs(epoch) == RC_OK) {
        POS_OBSERVATION smoothed{};
        if (m_preprocessor->GetObs(&smoothed) == RC_OK) {
            // The smoothed epoch takes over only if the preprocessor accepted this one and
            // returned a result; otherwise the received one is logged.
            epoch = smoothed;
        }
    }
    logEpoch(epoch);
    if (m_firstEpochPending) {
        m_firstLogged = epoch.time;
        m_firstEpochPending = false;
    }
    if (m_slotTimePending) {
        storeSlotStartTime(epoch.time);
        m_slotTimePending = false;
    }
}

void MdbEventRecorderC::onEphemeris(unsigned short prn, unsigned long)
{
    // The handlers look at m_logging under this lock, since a notification may already be waiting
    // on the task when stop ends the logging.
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        writeEphemerisOf(static_cast<uint8_t>(prn), -1);
    }
}

void MdbEventRecorderC::onAlmanac(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        writeAlmanacIfNew();
    }
}

void MdbEventRecorderC::onAntenna(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        writeAntenna();
    }
}

void MdbEventRecorderC::onAmbInit(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    POS_CTL_AMB_INIT_DATA data{};
    if (m_logging && storageAvailable() && POS_CTL_GetAmbInitData(&data) == RC_OK) {
        m_file->writeAmbInit(data);
    }
}

void MdbEventRecorderC::onTimeZone(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        m_file->writeTimeZone(BSS::TIM::TimeZoneC::getSystemTimeZone().getTimeShift(), GpsC::getGpsUTCLeapSeconds());
    }
}

// Serves changes of both the position and the parameters. Parameters that arrive after the
// position therefore lead to a second, complete record.
void MdbEventRecorderC::onRefStation(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        writeRefStationIfChanged(false);
    }
}

// Only the time of arrival matters here: it restarts the waiting time of log mode 3.
void MdbEventRecorderC::onRefObservation(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    m_lastReference = pcClockMs();
}

void MdbEventRecorderC::onAntennaHeight(unsigned short event, unsigned long)
{
    GuardC guard(m_stateLock);
    if (m_logging && (event & 0x01) && storageAvailable() && m_links.status != nullptr) {
        float height = 0.0f;
        bool vertical = true;
        m_links.status->getMovingAntennaHeight(height, vertical);
        m_file->writeMovingAntennaHeight(height, vertical);
    }
}

void MdbEventRecorderC::onEventDescription(unsigned short, unsigned long)
{
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        writeEventDescriptions();
    }
}

// Gives null both without a status controller and with one of another class, so callers test the
// result before use.
QSC::STA::CorvoStatusControllerC* MdbEventRecorderC::sensorStatus() const
{
    return dynamic_cast<QSC::STA::CorvoStatusControllerC*>(m_links.status);
}

void MdbEventRecorderC::onDeviceData(unsigned short key, unsigned long)
{
    QDV::QDV_DATA record;
    QSC::STA::CorvoStatusControllerC* status = sensorStatus();
    if (status == nullptr || status->getDeviceData(key, record) != RC_OK) {
        // Data that can no longer be read under this key is dropped without a record.
        return;
    }
    GuardC guard(m_stateLock);
    if (m_logging && storageAvailable()) {
        // As every record of a notification: one the writer cannot store is dropped.
        (void)writeExtSensorData(MdbExtSensorDataT::fromDeviceData(record));
    }
}

// Writes an external event as a point of its own kind. Events before the first epoch of a file are
// left out, because no state has been written yet that they could belong to.
void MdbEventRecorderC::onExtEvent(unsigned short handle, unsigned long input)
{
    GuardC guard(m_stateLock);
    QSC::EVT::ExtEventC event;
    if (!m_logging || m_state == STATE_NONE || !storageAvailable() || m_links.events == nullptr ||
        (input != 1 && input != 2) ||
        m_links.events->getExtEvent(handle, static_cast<unsigned char>(input), event) != RC_OK) {
        return;
    }
    MdbEventTimeT time;
    time.eventKind = input == 1 ? m_settings.getInfoToLogCh1() : m_settings.getInfoToLogCh2();
    if (time.eventKind == 0) {
        return; // this input is not logged, only the other one
    }
    time.time = GpsC(event.raw.week, event.raw.msOfWeek);
    time.positionTime = event.positionTime;
    // The part below a millisecond travels separately, since the GPS time itself counts whole
    // milliseconds.
    time.subMillisecond = event.raw.nanoseconds;
    time.inputNumber = static_cast<uint8_t>(input);
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
    point.pointValue = 0xFFFFFFFFu;
    m_file->writePoint(&event.position, &event.meas, point, MdbPointExtraT{0, POINT_EXT_EVENT}, time, 0);
}

// Decides whether a new position becomes an auto point and stores it. The auto-point subject
// learns the outcome: 1 for a stored point, 0 for one refused for its quality, and 2 if a
// requested point found no position.
void MdbEventRecorderC::onAutoPosition(unsigned short handle, unsigned long second)
{
    const auto notifyAuto = [this](unsigned short value) {
        if (m_links.autoPointSubject != nullptr) {
            m_links.autoPointSubject->notify(value, 0);
        }
    };
    GuardC guard(m_autoLock);
    if (!m_autoLogger) {
        return;
    }
    if (handle == 0xFFFF || second != 0) {
        if (m_autoRequest) {
            m_autoRequest = false;
            notifyAuto(2);
        }
        return;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    const bool fetched = m_links.status != nullptr && m_links.status->getPosition(handle, &position, &meas) == RC_OK;
    // Predicted positions are never stored. A pending request ends with one, and the value 2 is
    // sent only if the position could not be fetched at all.
    if (!fetched || meas.isPredicted()) {
        if (m_autoRequest) {
            m_autoRequest = false;
            if (!fetched) {
                notifyAuto(2);
            }
        }
        return;
    }
    // decide stands first on purpose: it also keeps the sampling and the stop-and-go state up to
    // date, which a pending request would otherwise skip.
    if (!m_autoLogger->decide(position, meas) && !m_autoRequest) {
        return;
    }
    m_autoRequest = false;
    if (m_settings.getPointStorageType() != 0) {
        return;
    }
    // Applies to requested points too, and to criteria such as time or distance that do not look
    // at the quality themselves.
    if (!m_autoLogger->isQualityOk(position)) {
        notifyAuto(0);
        return;
    }
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
    // Stays empty if there is no id generator, and the point is then written without an id.
    char16_t id[POINT_ID_UNITS] = {};
    SDI::GPSTimeC idTime;
    if (m_links.dataController != nullptr) {
        if (CDT::IDG::IdGeneratorC* generator = m_links.dataController->getCurrentIdGenerator(CPI::ID_CAT_AUTO_POINTS)) {
            // One with nothing to count on hands out its id again.
            (void)generator->GetNextId(id, &idTime);
        }
    }
    BSS_UTI_WCharToUtf8(id, BSS_UTI_wcslen(id), sizeof point.pointId, point.pointId);
    position.setCoordinateSourcePos(ODM::PositionC::CoordinateSourceEnumT{COORDINATE_SOURCE_AUTO});
    {
        // Taken only for the write, so the observation handlers are not held up by the decision
        // and the id generator.
        GuardC state(m_stateLock);
        if (m_file) {
            m_file->writePoint(&position, &meas, point, MdbPointExtraT{2, POINT_AUTO}, MdbEventTimeT{}, m_fileChange);
        }
    }
    // Distance and height are measured from this point from now on.
    m_autoLogger->setLastPoint(position, meas);
    {
        GuardC last(m_pointLock);
        m_lastPosition = position;
        m_lastMeas = meas;
        m_hasLastPoint = true;
        std::memcpy(m_lastPointId, id, sizeof m_lastPointId);
        // Counts since the last startAutoLogging and is read under the same lock by
        // getAutoPointCount.
        ++m_autoPoints;
    }
    if (m_links.pointSubject != nullptr) {
        m_links.pointSubject->notify(0, 0);
    }
    if (m_links.autoPointSubject != nullptr) {
        m_links.autoPointSubject->notify(1, 0);
    }
}

void MdbEventRecorderC::stop(BSS::TSK::StopModeT mode)
{
    {
        GuardC guard(m_stateLock);
        // A start command still queued does nothing from here on; one that
        // ran has begun the logging that is ended below.
        m_stopped = true;
    }
    // New notifications are cut off first, and a handler already running is waited for at the
    // state lock below.
    detachObservers();
    m_autoObserver.detach();
    if (m_rateAttached && m_links.rates != nullptr) {
        m_links.rates->getObsRateList()->detach(&m_rateNode);
        m_rateAttached = false;
    }
    if (m_autoRateAttached && m_links.rates != nullptr) {
        m_links.rates->getPosRateList()->detach(&m_autoRateNode);
        m_autoRateAttached = false;
    }
    if (m_links.epochSubject != nullptr) {
        m_links.epochSubject->notify(0, 0);
    }
    {
        GuardC guard(m_stateLock);
        // The closing records are written only if logging really began; a recorder without an open
        // file has nothing to end.
        if (m_file && m_logging) {
            if (m_state != STATE_NONE && m_lastEpochKnown) {
                m_file->writeObsState(static_cast<unsigned char>(m_state + 6), m_lastEpochTime, m_lastEpochTime);
            }
            m_file->writeTimeTag(1, GpsC::getCurrentTime());
        }
        m_logging = false;
        if (m_index) {
            unsigned long serial = 0;
            if (m_links.hardware != nullptr) {
                (void)m_links.hardware->getNvRamController()->getSerialNo(&serial); // unknown: 0
            }
            const uint32_t serial32 = static_cast<uint32_t>(serial);
            storeIndex(SLOT_SERIAL, sizeof serial32, &serial32);
            (void)m_index->close(); // every write was flushed: a failed close loses nothing
            m_index.reset();
        }
        if (m_file) {
            m_file->close();
            // The file object leaves the container but is not destroyed, so the name queries still
            // answer after the stop.
            removeComponent(m_file.get());
        }
    }
    SysComponentContainerC::stop(mode);
}

// Exchanges the settings while the logging runs. The observers are detached and attached again
// around it, because the settings decide whether the event subjects are needed. The current file
// stays open.
void MdbEventRecorderC::applySettings(const MdbConfigRecorderC& settings)
{
    detachObservers();
    {
        GuardC guard(m_stateLock);
        m_settings = settings;
        if (m_settings.getMdbType() == 2) {
            // The settings were replaced as a whole, so the rule for ring buffers from the
            // constructor has to be applied again.
            m_settings.setTracksSplitOn(true);
        }
        GpsC after;
        m_settings.getDeleteFilesAfter(after);
        if (m_settings.getDeleteFilesOn() && m_settings.getSplitFilesOn()) {
            if (!m_autoFiles) {
                m_autoFiles = std::make_unique<AutoFileHandlingC>(m_task);
                addComponent(m_autoFiles.get());
            }
            m_autoFiles->setParameters(true, m_settings.getIsRinexFormat(), after);
        } else if (m_autoFiles) {
            removeComponent(m_autoFiles.get());
            m_autoFiles.reset();
        }
        m_epochLogged = false;
        setLoggingInterval();
        // Makes statisticsAndRate put the new interval into the rate list in the modes that set it
        // only once.
        m_ratePending = true;
        m_rawLogging = m_settings.getMdbLogMode() == 1 || m_settings.getMdbLogMode() == 2;
    }
    attachObservers();
}

// Starts taking auto points and refuses if that is already running or switched off in the
// settings. It does not depend on the raw-data logging, whose settings stay in force apart from
// the storage type.
long MdbEventRecorderC::startAutoLogging(const MdbConfigRecorderC& settings)
{
    GuardC guard(m_autoLock);
    if (m_autoLogger || !settings.getAutoLoggigOn()) {
        return RC_NOTOK;
    }
    m_autoLogger = std::make_unique<MdbAutoLoggerC>(settings);
    // onAutoPosition reads the storage type from m_settings, so it is taken over into them.
    m_settings.setPointStorageType(settings.getPointStorageType());
    m_autoPoints = 0;
    m_autoRequest = false;
    if (m_links.positionSubject != nullptr) {
        m_autoObserver.attach(m_links.positionSubject);
    }
    // Only the time criterion asks for positions at a rate of its own; the others judge whatever
    // positions arrive.
    if (settings.getAutoLoggingCriteria() == MdbAutoLoggerC::CRITERION_TIME && m_links.rates != nullptr) {
        GpsC time;
        settings.getCriteriaTime(time);
        m_autoRateNode.setRate(time.getAsMilliseconds());
        m_links.rates->getPosRateList()->attach(&m_autoRateNode);
        m_autoRateAttached = true;
    }
    return RC_OK;
}

long MdbEventRecorderC::stopAutoLogging()
{
    GuardC guard(m_autoLock);
    if (!m_autoLogger) {
        return RC_NOTOK;
    }
    // The position observer goes first, and onAutoPosition returns early once the logger is gone,
    // so a position still on its way does no harm.
    m_autoObserver.detach();
    if (m_autoRateAttached && m_links.rates != nullptr) {
        m_links.rates->getPosRateList()->detach(&m_autoRateNode);
        m_autoRateAttached = false;
    }
    m_autoLogger.reset();
    return RC_OK;
}

long MdbEventRecorderC::updateAutoLogging(const MdbConfigRecorderC& settings)
{
    GuardC guard(m_autoLock);
    if (!m_autoLogger) {
        // Not available rather than failed: there is no auto logger whose settings could change.
        return RC_NA;
    }
    m_autoLogger->updateSettings(settings);
    if (settings.getAutoLoggingCriteria() == MdbAutoLoggerC::CRITERION_TIME && m_autoRateAttached &&
        m_links.rates != nullptr) {
        GpsC time;
        settings.getCriteriaTime(time);
        m_links.rates->getPosRateList()->detach(&m_autoRateNode);
        m_autoRateNode.setRate(time.getAsMilliseconds());
        m_links.rates->getPosRateList()->attach(&m_autoRateNode);
    }
    return RC_OK;
}

// Asks for an auto point whatever the criterion says. The next position handled settles the
// request, by a point or by a refusal, and false withdraws one that is still open.
void MdbEventRecorderC::requestAutoPoint(bool request)
{
    GuardC guard(m_autoLock);
    m_autoRequest = request;
}

// Stores a point from outside and remembers it as the last point. Every failure of the writer is
// returned as RC_NOTOK, and the same is returned when there is no file.
long MdbEventRecorderC::storePoint(const ODM::PositionC* position, const SDI::GPSMeasDataImplC* meas,
                                   SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& point)
{
    long result = RC_NOTOK;
    {
        GuardC guard(m_stateLock);
        if (m_file) {
            result = m_file->writePoint(position, meas, point, MdbPointExtraT{static_cast<uint8_t>(point.state & 1), 0},
                                        MdbEventTimeT{}, m_fileChange);
        }
        // Releases a split that splitDue put off until the occupation had its point.
        m_pointStored = true;
        m_fileChange = 0;
    }
    if (position != nullptr && meas != nullptr) {
        GuardC last(m_pointLock);
        m_lastPosition = *position;
        m_lastMeas = *meas;
        m_hasLastPoint = true;
    }
    if (m_links.pointSubject != nullptr) {
        const bool autoPoint = position != nullptr &&
                               static_cast<int>(position->getCoordinateSourcePos()) == COORDINATE_SOURCE_AUTO;
        // 0 announces an auto point and 1 any other, matching the value onAutoPosition sends.
        m_links.pointSubject->notify(autoPoint ? 0 : 1, 0);
    }
    return result == RC_OK ? RC_OK : RC_NOTOK;
}

long MdbEventRecorderC::writeCanceledPoint()
{
    GuardC guard(m_stateLock);
    const long result = m_file ? m_file->writeCanceledPoint(m_fileChange) : RC_NOTOK;
    // An occupation that was cancelled is finished too, so it releases a waiting split just as a
    // stored point does.
    m_pointStored = true;
    m_fileChange = 0;
    return result == RC_OK ? RC_OK : RC_NOTOK;
}

// onDeviceData calls this while it already holds the state lock, so this too relies on the lock
// being taken again by the same thread.
long MdbEventRecorderC::writeExtSensorData(const MdbExtSensorDataT& data)
{
    GuardC guard(m_stateLock);
    return m_file && m_file->writeExtSensorData(data) == RC_OK ? RC_OK : RC_NOTOK;
}

GpsC MdbEventRecorderC::getFirstLoggedEpochTime()
{
    GuardC guard(m_stateLock);
    return m_firstLogged;
}

GpsC MdbEventRecorderC::getLastLoggedEpochTime()
{
    GuardC guard(m_stateLock);
    return m_lastLogged;
}

GpsC MdbEventRecorderC::getSlotStartTime()
{
    GuardC guard(m_stateLock);
    // Outside a ring buffer there are no slots, and an empty time is returned.
    return m_settings.getMdbType() == 2 && m_currentSlot < RING_SLOTS ? m_slotTimes[m_currentSlot] : GpsC();
}

// The last epoch that went through observationState, including epochs that were not logged, unlike
// getLastLoggedEpochTime.
GpsC MdbEventRecorderC::getLastEpochTime()
{
    GuardC guard(m_stateLock);
    return m_lastEpochTime;
}

long MdbEventRecorderC::getLastPoint(ODM::PositionC& position, SDI::GPSMeasDataImplC& meas)
{
    GuardC guard(m_pointLock);
    if (!m_hasLastPoint) {
        return RC_NOTOK;
    }
    position = m_lastPosition;
    meas = m_lastMeas;
    return RC_OK;
}

uint32_t MdbEventRecorderC::getAutoPointCount()
{
    GuardC guard(m_pointLock);
    return m_autoPoints;
}

bool MdbEventRecorderC::isEpochLogged()
{
    GuardC guard(m_stateLock);
    return m_epochLogged;
}

bool MdbEventRecorderC::isRawLoggingEnabled()
{
    GuardC guard(m_stateLock);
    return m_rawLogging;
}

bool MdbEventRecorderC::isAutoPointRequested()
{
    GuardC guard(m_autoLock);
    return m_autoRequest;
}

void MdbEventRecorderC::getBaseName(char* out)
{
    // Emptied first, so the caller gets an empty text and not an old one when there is no file
    // yet.
    out[0] = 0;
    GuardC guard(m_stateLock);
    if (m_file) {
        m_file->getBaseName(out);
    }
}

// Joins base name and extension with a dot; out must have room for twice NAME_SIZE characters.
void MdbEventRecorderC::getFileName(char* out)
{
    out[0] = 0;
    GuardC guard(m_stateLock);
    if (m_file) {
        char base[MdbFileC::NAME_SIZE], extension[MdbFileC::EXTENSION_SIZE];
        m_file->getBaseName(base);
        m_file->getExtension(extension);
        std::snprintf(out, 2 * MdbFileC::NAME_SIZE, "%s.%s", base, extension);
    }
}

} // namespace DAT::MDB
