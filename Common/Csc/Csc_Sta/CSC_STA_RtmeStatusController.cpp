/*
 * Observers hooked to the subjects of the attached controllers forward each update to the status
 * object, which sends it on through its own subjects. Link events pass the debounce in notifyRtme,
 * while NTRIP and version-check events go straight through. Attach and detach change the
 * controller places under the main lock and announce the resulting link after releasing it. The
 * getters go through queryInput or queryOutput, which register a use while they still hold that
 * lock and call the controller without it. A detach relies on these registrations to wait for the
 * calls still running on its controller.
 */
#include "Csc/Csc_Sta/CSC_STA_RtmeStatusController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdlib>
#include <utility>

namespace CSC::STA {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {
// The observers have no default constructor, so the array must be built complete. The pack
// expansion repeats T(status) once for each index, and the index itself is thrown away by the
// comma operator.
template <class T, std::size_t... I>
std::array<T, sizeof...(I)> observersFor(RtmeStatusControllerC* status, std::index_sequence<I...>)
{
    return {{(static_cast<void>(I), T(status))...}};
}

// The same expansion for an observer with two constructor arguments; false makes each of them
// report as an output.
template <std::size_t... I>
std::array<RtmeMsgObserverC, sizeof...(I)> outputMsgObservers(RtmeStatusControllerC* status, std::index_sequence<I...>)
{
    return {{(static_cast<void>(I), RtmeMsgObserverC(status, false))...}};
}

// A null subject leaves the observer unattached, so a controller that offers no such subject can
// still be attached.
void attachIfGiven(BSS::TSK::ObserverC& observer, BSS::TSK::SubjectC* subject)
{
    if (subject != nullptr) {
        observer.attach(subject);
    }
}
} // namespace

// The source's own event and parameter are dropped, since only the fact that a message passed
// counts. The side comes from the flag set at construction.
void RtmeMsgObserverC::update(unsigned short, unsigned long)
{
    m_status->notifyRtme(m_input ? RtmeStatusControllerC::LINK_INPUT : RtmeStatusControllerC::LINK_OUTPUT,
                         RtmeStatusControllerC::LINK_TRAFFIC);
}

void NtripObserverC::update(unsigned short event, unsigned long param)
{
    m_status->notifyNtrip(event, param);
}

void Rtcm2VersionCheckObserverC::update(unsigned short event, unsigned long param)
{
    m_status->notifyRtcm2VersionCheck(event, param);
}

void WAASMsgObserverC::update(unsigned short event, unsigned long)
{
    // Event 1, for example, becomes (LINK_NONE, LINK_TRAFFIC). That differs from the (LINK_NONE,
    // LINK_CHANGED) of a last detach, so the debounce keeps the two apart.
    const bool correction = event == 0 || event == 2;
    m_status->notifyRtme(correction ? RtmeStatusControllerC::LINK_INPUT : RtmeStatusControllerC::LINK_NONE,
                         RtmeStatusControllerC::LINK_TRAFFIC);
}

// The observers only store the pointer, so `this` can be handed to them before the object is fully
// built. The lock is held by reference and must outlive this object, whose destructor still takes
// it.
RtmeStatusControllerC::RtmeStatusControllerC(BSS::TSK::MutexC& mainLock)
    : m_outputMsgObservers(outputMsgObservers(this, std::make_index_sequence<OUT_SLOTS>{})),
      m_outputNtripObservers(observersFor<NtripObserverC>(this, std::make_index_sequence<OUT_SLOTS>{})),
      m_mainLock(mainLock)
{
}

// The input goes first. With an input and two outputs attached, listeners are therefore told
// LINK_OUTPUT and then LINK_NONE, subject to the debounce. The subjects still exist at this point
// because members are destroyed after the body.
RtmeStatusControllerC::~RtmeStatusControllerC()
{
    detachAllRtmeInControllers();
    detachAllRtmeOutControllers();
}

void RtmeStatusControllerC::notifyRtme(unsigned short event, unsigned long param)
{
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    {
        GuardC guard(m_lastLock);
        // Only the last event that passed is remembered, and a dropped one does not restart the
        // time. The same event at 0, 50 and 100 ms passes at 0 and 100; a distance of exactly 90
        // is still dropped. The absolute value is needed because the time is read before the lock
        // and the clock can be set back, so `now` may lie before m_lastTime.
        if (event == m_lastEvent && param == m_lastParam &&
            std::llabs(now.getTotalMs() - m_lastTime.getTotalMs()) <= DEBOUNCE_MS) {
            return;
        }
        m_lastEvent = event;
        m_lastParam = param;
        m_lastTime = now;
    }
    // Sent with m_lastLock released. Two threads may therefore deliver their events in another
    // order than they were recorded.
    m_rtmeSubject.notify(event, param);
}

// Input and outputs share this one subject, and nothing is added to tell a listener which
// controller the event came from.
void RtmeStatusControllerC::notifyNtrip(unsigned short event, unsigned long param)
{
    m_ntripSubject.notify(event, param);
}

void RtmeStatusControllerC::notifyRtcm2VersionCheck(unsigned short event, unsigned long param)
{
    m_rtcm2VersionCheckSubject.notify(event, param);
}

long RtmeStatusControllerC::attachRtmeInController(CDV::REL::RtmeInControllerC* input)
{
    {
        GuardC guard(m_mainLock);
        // Occupancy is tested before null, so a null input gives RC_OVERFLOW while another is
        // attached.
        if (m_input != nullptr) {
            return CPI::RC_OVERFLOW;
        }
        if (input == nullptr) {
            return RC_NOTOK;
        }
        attachIfGiven(m_inputMsgObserver, input->getObsMsgSubject());
        attachIfGiven(m_rtcm2VersionCheckObserver, input->getRtcm2VersionCheckSubject());
        attachIfGiven(m_inputNtripObserver, input->getNtripSubject());
        m_input = input;
    }
    // An attached input outranks any outputs, so LINK_INPUT is announced whatever their number.
    // The main lock is released first because a listener may query the status from its update.
    notifyRtme(LINK_INPUT, LINK_CHANGED);
    return RC_OK;
}

long RtmeStatusControllerC::detachRtmeInController(CDV::REL::RtmeInControllerC* input)
{
    unsigned short event = LINK_NONE;
    BSS::TSK::UseCountC::TicketT queriesBefore = 0;
    {
        GuardC guard(m_mainLock);
        // The null test is needed in its own right: without an input, m_input is null too and
        // would match.
        if (input == nullptr || input != m_input) {
            return RC_NA;
        }
        m_inputMsgObserver.detach();
        m_rtcm2VersionCheckObserver.detach();
        m_inputNtripObserver.detach();
        m_input = nullptr;
        event = m_numOutputs > 0 ? LINK_OUTPUT : LINK_NONE;
        // Queries begin under this same lock. With m_input already cleared, every query that
        // obtained the pointer began before this mark, and no later one can obtain it.
        queriesBefore = m_inputQueries.mark();
    }
    // Announced before the wait, so that a listener can let a running query finish. A query that
    // ends only on this event would otherwise block the detach for good.
    notifyRtme(event, LINK_CHANGED);
    m_inputQueries.awaitBegunBefore(queriesBefore);
    return RC_OK;
}

// The pointer is copied under the lock and detached outside it, since the detach takes the lock
// itself and then waits. It compares the pointer again, which covers a change in between.
void RtmeStatusControllerC::detachAllRtmeInControllers()
{
    CDV::REL::RtmeInControllerC* input = nullptr;
    {
        GuardC guard(m_mainLock);
        input = m_input;
    }
    if (input != nullptr) {
        (void)detachRtmeInController(input); // RC_NA only when another caller detached it meanwhile
    }
}

long RtmeStatusControllerC::attachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    bool firstLink = false;
    {
        GuardC guard(m_mainLock);
        if (output == nullptr) {
            return RC_NOTOK;
        }
        unsigned slot = 0;
        while (slot < OUT_SLOTS && m_outputs[slot] != nullptr) {
            ++slot;
        }
        if (slot == OUT_SLOTS) {
            return CPI::RC_OVERFLOW;
        }
        attachIfGiven(m_outputMsgObservers[slot], output->getObsMsgSubject());
        attachIfGiven(m_outputNtripObservers[slot], output->getNtripSubject());
        m_outputs[slot] = output;
        ++m_numOutputs;
        // The count already includes this output, so 1 means it is the first. With an input
        // attached, or another output before it, the announced link stays as it was and nothing is
        // sent.
        firstLink = m_input == nullptr && m_numOutputs == 1;
    }
    if (firstLink) {
        notifyRtme(LINK_OUTPUT, LINK_CHANGED);
    }
    return RC_OK;
}

// The caller holds the main lock and passes an occupied slot.
long RtmeStatusControllerC::detachOutSlot(unsigned slot)
{
    m_outputMsgObservers[slot].detach();
    m_outputNtripObservers[slot].detach();
    m_outputs[slot] = nullptr;
    // The count is an unsigned byte: decrementing 0 would give 255, and queryOutput would then
    // accept indexes beyond the ten slots.
    if (m_numOutputs == 0) {
        SYS_PANIC("m_uiNumAttachedRtmeOutCtrls != 0", 0, 0);
        return RC_OK;
    }
    --m_numOutputs;
    return RC_OK;
}

long RtmeStatusControllerC::detachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    bool lastLink = false;
    BSS::TSK::UseCountC::TicketT queriesBefore = 0;
    unsigned queriesSlot = 0;
    {
        GuardC guard(m_mainLock);
        // Free slots hold null, so a null output would match the first of them in the search
        // below.
        if (output == nullptr) {
            return RC_NA;
        }
        unsigned slot = 0;
        while (slot < OUT_SLOTS && m_outputs[slot] != output) {
            ++slot;
        }
        if (slot == OUT_SLOTS) {
            return RC_NA;
        }
        detachOutSlot(slot);
        lastLink = m_input == nullptr && m_numOutputs == 0;
        // Uses are counted per slot. A new output may take this slot before the wait below ends,
        // but queries on it begin after the mark and do not prolong the wait.
        queriesBefore = m_outputQueries[slot].mark();
        queriesSlot = slot;
    }
    if (lastLink) {
        notifyRtme(LINK_NONE, LINK_CHANGED);
    }
    m_outputQueries[queriesSlot].awaitBegunBefore(queriesBefore);
    return RC_OK;
}

// The lock is taken anew for each slot because the detach needs it. An output that another thread
// attaches to a slot already passed stays attached.
void RtmeStatusControllerC::detachAllRtmeOutControllers()
{
    for (unsigned slot = 0; slot < OUT_SLOTS; ++slot) {
        CDV::REL::RtmeOutControllerC* output = nullptr;
        {
            GuardC guard(m_mainLock);
            output = m_outputs[slot];
        }
        if (output != nullptr) {
            (void)detachRtmeOutController(output); // RC_NA only when another caller detached it meanwhile
        }
    }
}

template <class ResultT, class QueryT>
ResultT RtmeStatusControllerC::queryInput(ResultT none, QueryT query)
{
    CDV::REL::RtmeInControllerC* input = nullptr;
    BSS::TSK::UseCountC::TicketT use = 0;
    {
        GuardC guard(m_mainLock);
        if (m_input == nullptr) {
            return none;
        }
        input = m_input;
        // Registered in the same locked section that reads the pointer. Otherwise a detach could
        // slip in between, find no query to wait for and return while this one still goes on to
        // use the controller.
        use = m_inputQueries.begin();
    }
    // Ends the use on leaving the function, after the query has returned or thrown.
    const BSS::TSK::UseCountC::EndC end(m_inputQueries, use);
    return query(*input);
}

template <class QueryT>
long RtmeStatusControllerC::queryOutput(unsigned short index, QueryT query)
{
    CDV::REL::RtmeOutControllerC* output = nullptr;
    BSS::TSK::UseCountC::TicketT use = 0;
    {
        GuardC guard(m_mainLock);
        // The count never exceeds ten, so this bound also keeps the index inside the array. With
        // slots 0 to 2 filled and slot 1 then detached, the count is 2: index 0 answers, while 1
        // is empty and 2 is not below the count.
        if (index >= m_numOutputs || m_outputs[index] == nullptr) {
            return RC_NA;
        }
        output = m_outputs[index];
        use = m_outputQueries[index].begin();
    }
    const BSS::TSK::UseCountC::EndC end(m_outputQueries[index], use);
    return query(*output);
}

// As in the getters below, the caller's pointer goes to the input unchecked, and what it points to
// stays untouched when no input is attached.
long RtmeStatusControllerC::getSourceTable(std::vector<CDV::REL::SourceTableT>* table)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getSourceTable(table); });
}

// False covers both a missing input and a client that is not online; the caller cannot tell them
// apart.
bool RtmeStatusControllerC::isNtripClientOnline()
{
    return queryInput(false, [](auto& input) { return input.isNtripClientOnline(); });
}

long RtmeStatusControllerC::getRtmeInObservationStatistics(CDV::REL::RtmeInObservationStatT* stat)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInObservationStatistics(stat); });
}

long RtmeStatusControllerC::getCurrentRtmeInObservation(CDV::REL::RtmeInObservationDataT* observation)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getCurrentRtmeInObservation(observation); });
}

long RtmeStatusControllerC::getCurrentRtmeInObservationRtcmMsg1_2(CDV::REL::RtmeInRtcm1_2ObservationDataT* observation)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getCurrentRtmeInObservationRtcmMsg1_2(observation); });
}

long RtmeStatusControllerC::getCurrentRtmeInStationInfo(CDV::REL::RtmeInReferenceStationT* station,
                                                        CDV::REL::eRefSensorType* sensor, char antennaName[32])
{
    return queryInput(RC_NA,
                      [&](auto& input) { return input.getCurrentRtmeInStationInfo(station, sensor, antennaName); });
}

// The type of the status structure selects the overload here and again on the input.
long RtmeStatusControllerC::getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusArvenaReferenceT* status)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInReferenceBatteryStatus(status); });
}

long RtmeStatusControllerC::getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusCMRReferenceT* status)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInReferenceBatteryStatus(status); });
}

long RtmeStatusControllerC::getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusArvenaReferenceT* status)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInReferenceMemoryStatus(status); });
}

long RtmeStatusControllerC::getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusCMRReferenceT* status)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInReferenceMemoryStatus(status); });
}

long RtmeStatusControllerC::getRtmeInReferenceLoggingRate(unsigned long* rateMs)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInReferenceLoggingRate(rateMs); });
}

long RtmeStatusControllerC::getRtmeInReferenceId(unsigned short* id)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInReferenceId(id); });
}

long RtmeStatusControllerC::getRtmeInTimeLastReferenceObservation(BSS::TIM::GpsC* time)
{
    return queryInput(RC_NA, [&](auto& input) { return input.getRtmeInTimeLastReferenceObservation(time); });
}

// The index is resolved anew on each call, so two successive calls may reach different outputs if
// one was detached and another attached in between.
long RtmeStatusControllerC::getRtmeOutObservationStatistics(unsigned short index,
                                                            CDV::REL::RtmeOutObservationStatT* stat)
{
    return queryOutput(index, [&](auto& output) { return output.getRtmeOutObservationStatistics(stat); });
}

long RtmeStatusControllerC::getCurrentRtmeOutObservation(unsigned short index,
                                                         CDV::REL::RtmeInObservationDataT* observation)
{
    return queryOutput(index, [&](auto& output) { return output.getCurrentRtmeOutObservation(observation); });
}

long RtmeStatusControllerC::getCurrentRtmeOutObservationRtcmMsg1_2(
    unsigned short index, CDV::REL::RtmeInRtcm1_2ObservationDataT* observation)
{
    return queryOutput(index, [&](auto& output) { return output.getCurrentRtmeOutObservationRtcmMsg1_2(observation); });
}

long RtmeStatusControllerC::getCurrentRtmeOutStationInfo(unsigned short index,
                                                         CDV::REL::RtmeInReferenceStationT* station,
                                                         CDV::REL::eRefSensorType* sensor, char antennaName[32])
{
    return queryOutput(index,
                       [&](auto& output) { return output.getCurrentRtmeOutStationInfo(station, sensor, antennaName); });
}

long RtmeStatusControllerC::getRtmeOutPointId(unsigned short index, char* id)
{
    return queryOutput(index, [&](auto& output) { return output.getRtmeOutPointId(id); });
}

} // namespace CSC::STA
