/*
 * Passes observation epochs from the position engine to the encoders of outgoing correction
 * streams and decides how many satellites a stream may carry. The engine calls the request object,
 * which stores the epochs in a ring and notifies subscribers with handles; they fetch a copy
 * through getObservation, cut to the satellite limit. Registration with the engine requires both a
 * started controller and an attached engine, whichever comes first. The limit follows from message
 * kind, baud rate, observation rate and time slicing, and the same tables answer the static checks
 * and proposals for a planned configuration.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <cstring>

namespace CDV::REL {

using namespace CPI;

namespace {

constexpr int RATES = eMaxNumLimitedRates;

// Per stream kind and observation rate: the lowest baud code that carries
// the stream, and the satellites it may carry at that code or below.
constexpr uint8_t kBaudrateLimits[eMaxNumRtmeMsg][RATES] = {
    {0, 0, 0, 0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 1, 2, 3, 4}, {1, 2, 2, 2, 3, 4, 5, 6, 7}, {1, 2, 2, 2, 3, 4, 5, 6, 7},
    {1, 2, 2, 3, 3, 4, 5, 6, 7}, {1, 2, 2, 3, 3, 4, 5, 6, 7}, {0, 0, 0, 1, 1, 2, 3, 5, 6}, {0, 1, 1, 2, 2, 3, 4, 5, 6},
    {0, 0, 0, 1, 1, 2, 3, 5, 6}, {0, 1, 1, 1, 2, 3, 4, 5, 6}};
// Each cell belongs to the cell at the same place in kBaudrateLimits and applies only at that baud
// code or below.
constexpr uint8_t kSatelliteLimits[eMaxNumRtmeMsg][RATES] = {
    {12, 12, 12, 8, 12, 12, 12, 9, 9},   {12, 12, 12, 12, 12, 12, 12, 12, 12}, {12, 12, 10, 7, 10, 10, 10, 7, 7},
    {12, 12, 10, 7, 10, 10, 10, 7, 7},   {10, 10, 8, 12, 8, 8, 8, 6, 6},       {10, 10, 8, 12, 8, 8, 8, 6, 6},
    {12, 12, 6, 10, 6, 6, 6, 11, 11},    {11, 11, 8, 12, 8, 8, 8, 6, 6},       {12, 12, 6, 10, 6, 6, 6, 11, 11},
    {12, 12, 12, 9, 12, 12, 12, 10, 10}};
// The same for 2, 3 and 4 time-sliced stations.
constexpr uint8_t kTSBaudrateLimits[eMaxNumRtmeMsg][3] = {{4, 4, 5}, {3, 4, 4}, {5, 6, 6}, {5, 6, 6}, {5, 6, 6},
                                                          {5, 6, 6}, {4, 5, 5}, {4, 5, 5}, {4, 5, 5}, {4, 4, 5}};
// The column is the number of stations minus two. The observation rate plays no part here.
constexpr uint8_t kTSSatelliteLimits[eMaxNumRtmeMsg][3] = {{12, 7, 12}, {7, 12, 7}, {8, 12, 8}, {8, 12, 8}, {6, 9, 6},
                                                           {6, 9, 6},   {6, 9, 6},  {6, 9, 6},  {9, 12, 9}, {12, 7, 12}};
// The position in this list is the baud code used in the tables, so order and length must stay in
// step with them.
constexpr unsigned long kBauds[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Longest interval first: the position is the rate index, and a higher index means more data per
// second.
constexpr unsigned long kRateIntervals[RATES] = {6000, 5000, 4000, 3000, 2000, 1000, 500, 200, 100};
// Sizes both the handle ring and the epoch array, so a slot number of one is an index into the
// other. An engine call stores up to three epochs, so six slots cover two full calls.
constexpr int RING = 6;

// A single station has the whole second to itself and counts as not sliced.
bool timeSlicingUsed(const CommonConfigurationT& c) { return c.m_bTimeSlicing != 0 && c.m_uiNumTSRefStn >= 2; }

} // namespace

// The object the engine calls back. It holds no data of its own and works on the controller's
// locals, so it must be unregistered before they are deleted.
class RtmeOutObsRequestC : public POS_REF_COutObsRequest {
public:
    explicit RtmeOutObsRequestC(RtmeOutControllerLocalsC* locals) : m_locals(locals) {}
    uint32_t GetOutRate() override;
    void NewOutObs(const POS_OBSERVATION* sets, uint8_t count) override;

private:
    RtmeOutControllerLocalsC* m_locals;
};

// State shared between the engine's callbacks, the output task and the callers of the controller.
// The output task, the port and the request live in here, and other objects hold pointers to them,
// which sets the order of the teardown in the destructor.
class RtmeOutControllerLocalsC {
public:
    explicit RtmeOutControllerLocalsC(uint8_t sets)
        : m_task(RtmeOutControllerC::OUTPUT_TASK_ID, RtmeOutControllerC::OUTPUT_TASK_QUEUE), m_sets(sets),
          m_request(this), m_ring(RING)
    {
    }

    // Stores an epoch in the next ring slot; its handle.
    uint16_t store(const POS_OBSERVATION& epoch)
    {
        // The caller holds m_mutex. Adding an epoch can reuse the slot of an old one, whose handle
        // getObservation then has to reject through the ring.
        const uint8_t slot = m_ring.add();
        m_epochs[slot] = epoch;
        return m_ring.getHnd(slot);
    }
    // Membership of the rate node in the list and the registration with the engine both follow
    // this condition. The caller holds m_mutex.
    bool attachedAndActive() const { return m_active && m_engine != nullptr; }

    BSS::TSK::MutexC m_mutex;
    BSS::TSK::CommandTaskC m_task;
    BSS::TSK::SubjectC m_newObsSubject;
    BSS::TSK::SubjectC m_obsMsgSubject;
    bool m_active = false;
    // An interval in milliseconds, so one epoch per second until setObsRate changes it.
    BSS::UTI::RateNodeC m_rateNode{1000};
    // Bit mask of the sets to store: 0x01 for the first, 0x02 for the second and third together.
    uint8_t m_sets;
    POS::PositionEngineC* m_engine = nullptr;
    BSS::UTI::RateListC* m_rateList = nullptr;
    RtmeOutObsRequestC m_request;
    BSS::UTI::RingCollectionMgrC m_ring;
    POS_OBSERVATION m_epochs[RING] = {};
    // Derived by computeSatelliteLimitation and applied when an epoch is fetched, not when it is
    // stored.
    uint8_t m_satelliteLimit = RtmeOutControllerC::NO_SATELLITE_LIMIT;
    BSS::TIM::GpsC m_lastSent;
    uint8_t m_sentSats = 0;
    uint8_t m_sentSatsL2 = 0;
    // Stays false until the first noteSentObservation; the statistics are refused until then.
    bool m_sentValid = false;
    RtmeInObservationDataT m_lastObservation{};
    bool m_lastObservationValid = false;
    uint16_t m_referenceId = 0;
    COM::InBetweenPortC m_port;
    NtripServerC* m_ntripServer = nullptr;
    // Kept so that a server created later also gets the controller.
    COM::DevControllerC* m_device = nullptr;
};

// Raised to at least 1, so the engine is not given a zero interval.
uint32_t RtmeOutObsRequestC::GetOutRate()
{
    BSS::TSK::GuardC guard(m_locals->m_mutex);
    return static_cast<uint32_t>(std::max<unsigned long>(1, m_locals->m_rateNode.getRate()));
}

// Stores the wanted sets and announces their handles in two values. The second value packs two
// handles, the second set in the low half and the third in the high half, with 0xFFFF for a
// missing one: handles 5 and 6 give 0x00060005, handle 5 alone gives 0xFFFF0005.
void RtmeOutObsRequestC::NewOutObs(const POS_OBSERVATION* sets, uint8_t count)
{
    uint16_t first = RtmeOutControllerC::NO_HANDLE;
    uint32_t corrected = 0xFFFFFFFFu;
    {
        BSS::TSK::GuardC guard(m_locals->m_mutex);
        if (count >= 1 && (m_locals->m_sets & 0x01)) {
            first = m_locals->store(sets[0]);
        }
        if (count >= 2 && (m_locals->m_sets & 0x02)) {
            corrected = 0xFFFF0000u | m_locals->store(sets[1]);
            if (count >= 3) {
                corrected = static_cast<uint32_t>(m_locals->store(sets[2])) << 16 | (corrected & 0xFFFF);
            }
        }
    }
    // Notified after the lock is released, because a subscriber that fetches the epoch through
    // getObservation needs the same mutex.
    m_locals->m_newObsSubject.notify(first, corrected);
}

RtmeOutControllerC::RtmeOutControllerC(uint8_t sets)
    : InterfaceBaseC(INTERFACE_KIND), m_poRtmeOutCtrlLocals(new RtmeOutControllerLocalsC(sets))
{
    addComponent(&m_poRtmeOutCtrlLocals->m_task);
}

// The server goes first, since it uses the task and the port in the locals, then the delayed
// request that may still be queued on the task, then the task itself. The registration with the
// engine is not taken back here, so stop or detachFromPos has to come before.
RtmeOutControllerC::~RtmeOutControllerC()
{
    (void)enableNtrip(false, nullptr); // a disable is never refused
    m_oDelayRequest.detach();
    removeComponent(&m_poRtmeOutCtrlLocals->m_task);
    delete m_poRtmeOutCtrlLocals;
}

// Marks the controller active and, if an engine is already there, joins the rate list and
// registers. Without an engine, attach does both later.
void RtmeOutControllerC::start(BSS::TSK::StartModeT mode)
{
    InterfaceBaseC::start(mode);
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    bool withEngine = false;
    {
        BSS::TSK::GuardC guard(l.m_mutex);
        l.m_active = true;
        withEngine = l.m_engine != nullptr;
        if (withEngine && l.m_rateList != nullptr) {
            l.m_rateList->attach(&l.m_rateNode);
        }
    }
    // Outside the lock, because the engine's callbacks take the same mutex.
    if (withEngine) {
        activate();
    }
}

// Undoes start in reverse: leaves the rate list, unregisters, drops a delayed transmission and
// then stops the base.
void RtmeOutControllerC::stop(BSS::TSK::StopModeT mode)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    bool withEngine = false;
    {
        BSS::TSK::GuardC guard(l.m_mutex);
        withEngine = l.m_engine != nullptr;
        // The node is in the list only while active, so a stop without a start must not detach it.
        if (l.m_active && withEngine && l.m_rateList != nullptr) {
            l.m_rateList->detach(&l.m_rateNode);
        }
        l.m_active = false;
    }
    if (withEngine) {
        deactivate();
    }
    // A time slot still pending must not fire once the components are stopped.
    m_oDelayRequest.detach();
    InterfaceBaseC::stop(mode);
}

void RtmeOutControllerC::setReader(BSS::BIO::ReaderC* reader) { m_poRtmeOutCtrlLocals->m_port.setReader(reader); }
void RtmeOutControllerC::setWriter(BSS::BIO::WriterC* writer) { m_poRtmeOutCtrlLocals->m_port.setWriter(writer); }
void RtmeOutControllerC::setDeviceController(COM::DevControllerC* controller)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    l.m_device = controller;
    if (l.m_ntripServer != nullptr) {
        l.m_ntripServer->setDeviceController(controller);
    }
}

// Settings are checked before anything is replaced, so a refused call leaves the present server
// running.
long RtmeOutControllerC::enableNtrip(bool enable, const NtripServerSettingsT* settings)
{
    if (enable && (settings == nullptr || !NtripServerC::settingsValid(*settings))) {
        return RC_IVPARAM;
    }
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    replaceNtripLink(*this, l.m_mutex, l.m_ntripServer, enable, [&l, settings] {
        auto* server = new NtripServerC(&l.m_task, &l.m_port, settings);
        server->setDeviceController(l.m_device);
        return server;
    }, [] {}); // nobody uses the server outside the lock
    return RC_OK;
}

BSS::TSK::SubjectC* RtmeOutControllerC::getNtripSubject()
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    return l.m_ntripServer != nullptr ? l.m_ntripServer->getSubject() : nullptr;
}

// A refusal by the engine is reported as a panic; the controller then stays active without
// receiving epochs.
void RtmeOutControllerC::activate()
{
    if (POS_REF_RegisterOutObsRequest(&m_poRtmeOutCtrlLocals->m_request) != RC_OK) {
        SYS_PANIC("POS_REF_RegisterOutObsRequest:%lx, %lx", 0, 0);
    }
}

void RtmeOutControllerC::deactivate()
{
    // A request that was never registered has nothing to take back.
    (void)POS_REF_UnregisterOutObsRequest(&m_poRtmeOutCtrlLocals->m_request);
}

// Counterpart of start for an engine that arrives later. The pointer is only compared with null in
// this code, as the engine is reached through global calls. A second engine therefore replaces the
// pointer without registering again.
void RtmeOutControllerC::attach(POS::PositionEngineC* engine)
{
    if (engine == nullptr) {
        return;
    }
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    bool active = false;
    {
        BSS::TSK::GuardC guard(l.m_mutex);
        const bool had = l.m_engine != nullptr;
        l.m_engine = engine;
        active = l.m_active && !had;
        if (active && l.m_rateList != nullptr) {
            l.m_rateList->attach(&l.m_rateNode);
        }
    }
    if (active) {
        activate();
    }
}

void RtmeOutControllerC::detachFromPos()
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    bool wasActive = false;
    {
        BSS::TSK::GuardC guard(l.m_mutex);
        // Has to be read before the engine pointer is cleared, since the condition depends on it.
        wasActive = l.attachedAndActive();
        if (wasActive && l.m_rateList != nullptr) {
            l.m_rateList->detach(&l.m_rateNode);
        }
        l.m_engine = nullptr;
    }
    if (wasActive) {
        deactivate();
    }
}

// The first list stays until detachFromRateList; a further one is ignored. The node joins at once
// if the controller is already running with an engine, otherwise start or the other attach adds
// it.
void RtmeOutControllerC::attach(BSS::UTI::RateListC* rates)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    if (rates == nullptr || l.m_rateList != nullptr) {
        return;
    }
    l.m_rateList = rates;
    if (l.attachedAndActive()) {
        rates->attach(&l.m_rateNode);
    }
}

void RtmeOutControllerC::detachFromRateList()
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    if (l.attachedAndActive() && l.m_rateList != nullptr) {
        l.m_rateList->detach(&l.m_rateNode);
    }
    l.m_rateList = nullptr;
}

// Changes the interval in three places: the rate list, the satellite limit and the engine's
// request. The engine is told last and outside the lock, because it reads the new value through
// GetOutRate, which takes the mutex.
void RtmeOutControllerC::setObsRate(unsigned long intervalMs)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    {
        BSS::TSK::GuardC guard(l.m_mutex);
        l.m_rateNode.setRate(intervalMs);
        if (l.attachedAndActive() && l.m_rateList != nullptr) {
            l.m_rateList->update();
        }
        m_eLimitedObsrate = getObservationRate(intervalMs);
        computeSatelliteLimitation();
    }
    // Before activation the request is not registered: the changed rates
    // take effect when it is.
    (void)POS_REF_UpdateOutObsRequest(&l.m_request);
}

// A baud rate that is not in the list gives eBaudOther, for which the unsliced tables set no
// satellite limit.
void RtmeOutControllerC::setBaudRate(unsigned long baud)
{
    BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
    m_eBaudrateLimit = getBaudrate(baud);
    computeSatelliteLimitation();
}

uint8_t RtmeOutControllerC::getSatelliteLimit() const
{
    BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
    return m_poRtmeOutCtrlLocals->m_satelliteLimit;
}

// Takes over the configuration and derives the station's slot within the second. The offset has to
// be set before the satellite limit is computed, because the limit uses it to choose between the
// tables.
void RtmeOutControllerC::setCommonConfiguration(const CommonConfigurationT& configuration)
{
    m_CommonConfiguration = configuration;
    const CommonConfigurationT& c = m_CommonConfiguration;
    if (c.m_uiNumTSRefStn > CommonConfigurationT::MAX_NUM_TIME_SLOTS) {
        SYS_PANIC("m_CommonConfiguration.m_uiNumTSRefStn <= CommonConfigurationT::MAX_NUM_TIME_SLOTS",
                  c.m_uiNumTSRefStn, 0);
    }
    if (c.m_bTimeSlicing != 0 && c.m_uiTSRefStnNo >= c.m_uiNumTSRefStn) {
        SYS_PANIC("m_CommonConfiguration.m_uiTSRefStnNo < m_CommonConfiguration.m_uiNumTSRefStn", c.m_uiTSRefStnNo,
                  c.m_uiNumTSRefStn);
    }
    m_unTimeSlicingOffset = 0;
    if (c.m_bTimeSlicing == 1 && c.m_uiNumTSRefStn >= 2 && c.m_uiNumTSRefStn <= CommonConfigurationT::MAX_NUM_TIME_SLOTS &&
        c.m_uiTSRefStnNo != 0 && c.m_uiTSRefStnNo < c.m_uiNumTSRefStn) {
        // The second is divided equally: station 2 of 3 sends 1000 / 3 * 2 = 666 ms after the full
        // second. Stations count from 0, and the first keeps offset 0, which means sending without
        // delay.
        m_unTimeSlicingOffset = static_cast<uint16_t>(1000 / c.m_uiNumTSRefStn * c.m_uiTSRefStnNo);
    }
    computeSatelliteLimitation();
}

// Starts from "no limit" and lowers it only where the tables demand it. A message kind outside the
// tables keeps no limit, which also guards the array access.
void RtmeOutControllerC::computeSatelliteLimitation()
{
    uint8_t& limit = m_poRtmeOutCtrlLocals->m_satelliteLimit;
    limit = NO_SATELLITE_LIMIT;
    const eRtmeMsg msg = getRtmeOutMsg();
    if (msg >= eMaxNumRtmeMsg) {
        return;
    }
    if (m_unTimeSlicingOffset == 0) {
        // Limits only a slow line. For stream row 0 at 200 ms the cell holds code 4, so 4800 baud
        // or less allows 9 satellites, while 9600 baud leaves the number open. An unlisted baud
        // rate or an interval above 6 s is not limited.
        if (m_eBaudrateLimit < eBaudOther && m_eLimitedObsrate < eMaxNumLimitedRates &&
            m_eBaudrateLimit <= kBaudrateLimits[msg][m_eLimitedObsrate]) {
            limit = kSatelliteLimits[msg][m_eLimitedObsrate];
        }
        return;
    }
    const uint8_t n = m_CommonConfiguration.m_uiNumTSRefStn;
    if (n < 2 || n > 4) {
        SYS_PANIC("m_CommonConfiguration.m_uiNumTSRefStn <= CommonConfigurationT::MAX_NUM_TIME_SLOTS", n, 0);
        return;
    }
    // In row 0 with two stations, 4800 baud or less allows 7 satellites.
    if (m_eBaudrateLimit <= kTSBaudrateLimits[msg][n - 2]) {
        limit = kTSSatelliteLimits[msg][n - 2];
    }
}

// Runs the command at once in the caller's context, or queues it on the output task for this
// station's slot in the current second.
void RtmeOutControllerC::delayOutObsProcessing(BSS::TSK::Param0T param, BSS::TSK::CommandC* command)
{
    if (m_unTimeSlicingOffset == 0) {
        command->execute(param, 0, 0);
        return;
    }
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    // The time is cut to the full second before the offset is added: at 34020 ms with offset 500
    // the command is due at 34500 ms.
    const BSS::TIM::GpsC at(now.getWeek(), now.getMilliseconds() / 1000 * 1000 + m_unTimeSlicingOffset);
    // There is one request object, so a transmission still waiting is dropped in favour of the new
    // one. It must be off the task before its properties change.
    m_oDelayRequest.detach();
    m_oDelayRequest.setProperties(at, param, command);
    if (m_oDelayRequest.attach(&m_poRtmeOutCtrlLocals->m_task) != RC_OK) {
        SYS_PANIC("attachTimeRequest:%lx, %lx", m_unTimeSlicingOffset, 0);
    }
}

// The pointers and the reference handed out here lead into the locals and are valid only as long
// as the controller exists.
BSS::TSK::CommandTaskC* RtmeOutControllerC::getOutputTask() { return &m_poRtmeOutCtrlLocals->m_task; }
BSS::TSK::SubjectC* RtmeOutControllerC::getNewObservationSubject() { return &m_poRtmeOutCtrlLocals->m_newObsSubject; }
BSS::TSK::SubjectC* RtmeOutControllerC::getObsMsgSubject() { return &m_poRtmeOutCtrlLocals->m_obsMsgSubject; }
BSS::TSK::MutexC& RtmeOutControllerC::getLock() { return m_poRtmeOutCtrlLocals->m_mutex; }
BSS::BIO::WriterC* RtmeOutControllerC::getPortWriter() { return &m_poRtmeOutCtrlLocals->m_port; }

// Answers RC_NA without an engine. The lock covers just that check and is released before the
// engine is called; the antenna, receiver type and L2 queries follow the same pattern.
long RtmeOutControllerC::getOutPosition(uint8_t want, POS_REF_POINT* point, float* antennaHeight,
                                        POS_PNT_HORZ_OFFSET* offset)
{
    {
        BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
        if (m_poRtmeOutCtrlLocals->m_engine == nullptr) {
            return RC_NA;
        }
    }
    return POS_REF_GetOutPosition(want, point, antennaHeight, offset);
}

long RtmeOutControllerC::getOutAntenna(POS_ANT_INFO* antenna)
{
    {
        BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
        if (m_poRtmeOutCtrlLocals->m_engine == nullptr) {
            return RC_NA;
        }
    }
    return POS_REF_GetOutAntenna(antenna);
}

long RtmeOutControllerC::getOutReceiverType(uint8_t* type)
{
    {
        BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
        if (m_poRtmeOutCtrlLocals->m_engine == nullptr) {
            return RC_NA;
        }
    }
    return POS_REF_GetOutReceiverType(type);
}

// Without an engine to ask, L2 is taken as active.
bool RtmeOutControllerC::isL2Active()
{
    {
        BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
        if (m_poRtmeOutCtrlLocals->m_engine == nullptr) {
            return true;
        }
    }
    return POS_REF_IsL2Active();
}

// Copies the epoch out under the lock, so the ring cannot overwrite it halfway. A handle the ring
// no longer knows gives RC_NA and leaves the output unchanged.
long RtmeOutControllerC::getObservation(uint16_t handle, POS_OBSERVATION* observation)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    uint8_t slot = 0;
    if (!l.m_ring.get(handle, slot)) {
        return RC_NA;
    }
    *observation = l.m_epochs[slot];
    // The limit is applied to the caller's copy; the stored epoch stays complete for other readers
    // and for a later change of the limit.
    if (l.m_satelliteLimit < NO_SATELLITE_LIMIT) {
        POS_UTI_SortChannels(l.m_satelliteLimit, 1, observation);
    }
    return RC_OK;
}

// To be called when a message goes out: the age in the statistics counts from this call, not from
// the epoch's time tag.
void RtmeOutControllerC::noteSentObservation(uint8_t numSats, uint8_t numSatsL2)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    l.m_lastSent = BSS::TIM::GpsC::getCurrentTime();
    l.m_sentSats = numSats;
    l.m_sentSatsL2 = numSatsL2;
    l.m_sentValid = true;
}

void RtmeOutControllerC::setCurrentOutObservation(const RtmeInObservationDataT& observation)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    l.m_lastObservation = observation;
    l.m_lastObservationValid = true;
}

void RtmeOutControllerC::setReferenceId(uint16_t id)
{
    BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
    m_poRtmeOutCtrlLocals->m_referenceId = id;
}

long RtmeOutControllerC::getRtmeOutObservationStatistics(RtmeOutObservationStatT* stat)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    if (!l.m_sentValid) {
        return RC_NA;
    }
    stat->ucNumSats = l.m_sentSats;
    stat->ucNumSatsL2 = l.m_sentSatsL2;
    const int64_t age = BSS::TIM::GpsC::getCurrentTime().getTotalMs() - l.m_lastSent.getTotalMs();
    // A clock set back since the last transmission gives age 0 instead of a huge unsigned value.
    stat->ulAge = static_cast<uint32_t>(std::clamp<int64_t>(age, 0, UINT32_MAX));
    return RC_OK;
}

long RtmeOutControllerC::getCurrentRtmeOutObservation(RtmeInObservationDataT* observation)
{
    RtmeOutControllerLocalsC& l = *m_poRtmeOutCtrlLocals;
    BSS::TSK::GuardC guard(l.m_mutex);
    if (!l.m_lastObservationValid) {
        return RC_NA;
    }
    *observation = l.m_lastObservation;
    return RC_OK;
}

// Collects position, antenna and receiver type for display. Only a missing position fails the
// call; if the receiver type is not available, RC_OK still comes back and `sensor` keeps its
// value.
long RtmeOutControllerC::getCurrentRtmeOutStationInfo(RtmeInReferenceStationT* station, eRefSensorType* sensor,
                                                      char antennaName[32])
{
    POS_REF_POINT point{};
    float height = 0.0f;
    const long rc = getOutPosition(POS_CF_CARTESIAN, &point, &height, nullptr);
    if (rc != RC_OK) {
        return rc;
    }
    if (station != nullptr) {
        std::memset(station, 0, sizeof *station);
        if (point.has_name != 0) {
            std::memcpy(station->szName, point.station_name, sizeof station->szName);
            station->szName[sizeof station->szName - 1] = '\0';
        }
        {
            // The id is the one set through setReferenceId, not the one in the engine's point. The
            // lock is taken just for this read, since getOutPosition and getOutAntenna lock the
            // mutex themselves.
            BSS::TSK::GuardC guard(m_poRtmeOutCtrlLocals->m_mutex);
            station->unRefStationId = m_poRtmeOutCtrlLocals->m_referenceId;
        }
        const uint8_t kind = point.coord_flags & POS_CF_KIND_MASK;
        if (kind != POS_PK_GROUND_MARK && kind != POS_PK_L1_PHASE_CENTRE) {
            SYS_PANIC("false", kind, 0);
        }
        station->bPhaseCentre = kind == POS_PK_L1_PHASE_CENTRE;
        // The height came from the engine together with the position, so it is marked valid
        // without a further test.
        station->ucAntHeightValid = 1;
        station->fAntHeight = height;
        std::memcpy(station->adCoords, point.point.coords.c, sizeof station->adCoords);
    }
    if (antennaName != nullptr) {
        antennaName[0] = '0';
        POS_ANT_INFO antenna{};
        if (getOutAntenna(&antenna) == RC_OK) {
            std::memcpy(antennaName, antenna.szAntName, 32);
        }
    }
    uint8_t type = 0;
    if (sensor != nullptr && getOutReceiverType(&type) == RC_OK) {
        *sensor = sensorTypeOfReceiver(type);
    }
    return RC_OK;
}

// The buffer must hold 17 characters: up to 16 of the name and the terminator, which is forced in
// case the name fills the field. A point without a name gives RC_NA.
long RtmeOutControllerC::getRtmeOutPointId(char* id)
{
    POS_REF_POINT point{};
    if (id == nullptr || getOutPosition(POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &point, nullptr, nullptr) != RC_OK ||
        point.has_name == 0) {
        return RC_NA;
    }
    std::memcpy(id, point.station_name, 17);
    id[16] = '\0';
    return RC_OK;
}

// Finds the table row for a format and its message kind. For RTCM 2 the kind 0 to 5 is itself the
// enum value, so the first six enumerators must keep the order of the kinds. An invalid
// combination is reported and then mapped to a real row, which keeps later table accesses in
// range.
eRtmeMsg RtmeOutControllerC::getRtmeOutMsg(const CommonConfigurationT& configuration, uint8_t kind)
{
    switch (configuration.m_eFormat) {
    case CommonConfigurationT::CMR:
        if (kind <= 2) {
            static constexpr eRtmeMsg kCmr[] = {eCmr, eCmrArvena7_0, eCmrPlus};
            return kCmr[kind];
        }
        SYS_PANIC("false", kind, 0);
        return eCmr;
    case CommonConfigurationT::RTCM2:
        if (kind <= 5) {
            return static_cast<eRtmeMsg>(kind);
        }
        break;
    case CommonConfigurationT::RTCM3: return eRtcm3;
    default: break;
    }
    SYS_PANIC("false", configuration.m_eFormat, kind);
    return eRtcm2Msg1_2_18_19;
}

// Only exact values match: 9600 gives code 5, while 14400 gives eBaudOther.
uint8_t RtmeOutControllerC::getBaudrate(unsigned long baud)
{
    const auto* at = std::find(std::begin(kBauds), std::end(kBauds), baud);
    return at == std::end(kBauds) ? uint8_t{eBaudOther} : static_cast<uint8_t>(at - std::begin(kBauds));
}

// Codes above the last one are cut to 9, that is 115200 baud.
unsigned long RtmeOutControllerC::getBaudOfCode(uint8_t code) { return kBauds[std::min<uint8_t>(code, 9)]; }

// Intervals above 6 s are outside the tables and count as unlimited. A value between two steps
// belongs to the longer one: 1500 ms gives index 4, the 2000 ms column.
uint8_t RtmeOutControllerC::getObservationRate(unsigned long intervalMs)
{
    if (intervalMs > kRateIntervals[0]) {
        return eMaxNumLimitedRates;
    }
    // The first rate whose proposed interval no longer exceeds the next
    // one: 5001-6000 gives 0, ..., up to 100 gives 8.
    for (uint8_t i = 0; i + 1 < RATES; ++i) {
        if (intervalMs > kRateIntervals[i + 1]) {
            return i;
        }
    }
    return RATES - 1;
}

// Tells whether a baud rate carries the stream at the wanted interval, with the reason if not. In
// row 0 an interval of 1000 ms needs code 2, so 600 baud is refused and 1200 baud accepted.
// `reason` is written on every path.
long RtmeOutControllerC::CheckRealtimeOutParameters(const CommonConfigurationT& configuration, uint8_t kind,
                                                    unsigned long baud, unsigned long intervalMs,
                                                    eCheckRealtimeParameter* reason)
{
    const uint8_t rate = getObservationRate(intervalMs);
    const eRtmeMsg msg = getRtmeOutMsg(configuration, kind);
    const uint8_t code = getBaudrate(baud);
    *reason = eCheckOk;
    if (!timeSlicingUsed(configuration)) {
        // Baud rates and intervals outside the tables pass. These tests come first because the
        // table must not be read with such an index.
        if (code > 9 || rate > 8 || code >= kBaudrateLimits[msg][rate]) {
            return RC_OK;
        }
        *reason = eCheckBaudTooLowForRate;
        return RC_NOTOK;
    }
    const uint8_t n = configuration.m_uiNumTSRefStn;
    // Indices 6 to 8 are intervals of 500 ms and less, which do not fit stations that share each
    // second.
    if (rate >= 6 && rate < eMaxNumLimitedRates) {
        *reason = eCheckRateTooHighForTimeSlicing;
    } else if (n < 2 || n > 4) {
        *reason = eCheckStationsOutOfRange;
    } else if (code >= kTSBaudrateLimits[msg][n - 2]) {
        return RC_OK;
    } else {
        *reason = eCheckBaudTooLowForStations;
    }
    return RC_NOTOK;
}

// Offers two ways out: the lowest baud rate for the wanted interval, and the shortest interval for
// the given baud rate. For row 0 with 2400 baud and 200 ms these are 4800 baud and 500 ms. With
// time slicing, or an interval above 6 s, it returns before writing either.
long RtmeOutControllerC::GetRealtimeOutRateProposal(const CommonConfigurationT& configuration, uint8_t kind,
                                                    unsigned long baud, unsigned long intervalMs,
                                                    unsigned long* proposedBaud, unsigned long* proposedInterval)
{
    const uint8_t rate = getObservationRate(intervalMs);
    if (timeSlicingUsed(configuration) || rate >= eMaxNumLimitedRates) {
        return RC_NOTOK;
    }
    const eRtmeMsg msg = getRtmeOutMsg(configuration, kind);
    const uint8_t code = getBaudrate(baud);
    *proposedBaud = getBaudOfCode(kBaudrateLimits[msg][rate]);
    *proposedInterval = 10000;
    // Goes from the shortest interval upwards, so the first match is the fastest the line can
    // carry. If none fits, the 10000 ms set above remains and RC_NOTOK is returned.
    for (int i = RATES - 1; i >= 0; --i) {
        if (code >= kBaudrateLimits[msg][i]) {
            *proposedInterval = kRateIntervals[i];
            return RC_OK;
        }
    }
    return RC_NOTOK;
}

// Lists the lowest baud rate for 2, 3 and 4 stations in this order, whatever number is configured:
// row 0 gives 4800, 4800 and 9600.
long RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(const CommonConfigurationT& configuration, uint8_t kind,
                                                         unsigned long bauds[3])
{
    if (configuration.m_uiNumTSRefStn < 2) {
        return RC_NOTOK;
    }
    const eRtmeMsg msg = getRtmeOutMsg(configuration, kind);
    for (int i = 0; i < 3; ++i) {
        bauds[i] = getBaudOfCode(kTSBaudrateLimits[msg][i]);
    }
    return RC_OK;
}

// Finds how many stations can share the line, at most the configured number. In row 0 with four
// stations at 4800 baud, four would need 9600, three need 4800, so the answer is 3.
long RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(const CommonConfigurationT& configuration, uint8_t kind,
                                                         unsigned long baud, unsigned long intervalMs,
                                                         uint8_t& stations)
{
    if (configuration.m_uiNumTSRefStn <= 1) {
        return RC_NOTOK;
    }
    const eRtmeMsg msg = getRtmeOutMsg(configuration, kind);
    // Capped because the tables have columns for two to four stations only.
    const uint8_t top = std::min<uint8_t>(configuration.m_uiNumTSRefStn, CommonConfigurationT::MAX_NUM_TIME_SLOTS);
    for (uint8_t n = top; n >= 2; --n) {
        if (baud >= getBaudOfCode(kTSBaudrateLimits[msg][n - 2])) {
            stations = n;
            return RC_OK;
        }
    }
    // Not even two stations fit, so the unsliced table decides whether one alone can send at this
    // interval. If it cannot, `stations` is left as it was.
    const uint8_t rate = getObservationRate(intervalMs);
    if (rate >= eMaxNumLimitedRates || getBaudrate(baud) < kBaudrateLimits[msg][rate]) {
        return RC_NOTOK;
    }
    stations = 1;
    return RC_OK;
}

} // namespace CDV::REL
