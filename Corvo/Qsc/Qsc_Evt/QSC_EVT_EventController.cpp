/*
 * Carries a time-tagged event from the measurement engine to a ring slot and an announcement.
 * onExtEvent fetches and converts the data, announces it raw, then either stores it at once or
 * lends it a pool request, whose callback ends in positionResult. m_meLock covers the
 * measurement-engine controller and the started flag, m_mainLock the position engine pointer and
 * the per-input data; the two are not held together, and subjects are notified with neither held.
 * The event observer is attached once onStart has run and a controller is present, in whichever
 * order these come.
 */
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QSC::EVT {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_OK;

namespace {
// Stops at 80 characters, so a longer text is cut and the 81-element field keeps room for its
// closing zero.
size_t nameLength(const char16_t* name)
{
    size_t n = 0;
    while (name[n] != 0 && n < ExtEventDescriptionT::NAME_SIZE - 1) {
        ++n;
    }
    return n;
}
} // namespace

double EventPosRequestC::GetReqTime()
{
    return raw.msOfWeek * 0.001 + raw.nanoseconds * 1e-9;
}

void EventPosRequestC::NewInterpolPos(const POS_POINT& point, double time)
{
    owner->positionResult(*this, &point, time);
}

// A failed interpolation still completes the event: the null point makes positionResult store it
// without a position, and the time passed here is not looked at.
void EventPosRequestC::InterpolFailed()
{
    owner->positionResult(*this, nullptr, 0.0);
}

EventControllerC::EventControllerC(BSS::TSK::CommandTaskC& task) : m_task(task)
{
    m_eventObserver.setProperties(&EventControllerC::onExtEvent, &m_task, this);
    m_overflowObserver.setProperties(&EventControllerC::onStart, &m_task, this);
    // The engine's callbacks reach the controller through owner, so it has to be set before a
    // request is registered.
    for (InputT& input : m_inputs) {
        for (EventPosRequestC& request : input.pool) {
            request.owner = this;
        }
    }
}

EventControllerC::~EventControllerC()
{
    // A request still registered would be answered into freed memory. One
    // the engine no longer holds has nothing to take back.
    for (InputT& input : m_inputs) {
        for (EventPosRequestC& request : input.pool) {
            if (request.inUse) {
                (void)POS_CTL_UnregisterPosRequest(&request);
            }
        }
    }
}

void EventControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void EventControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentC::start(mode);
    SYS_PANIC_UNLESS_OK(m_task.requestExecution(&EventControllerC::onStart, this, 1, 0)); // empty queue at start
}

void EventControllerC::stop(BSS::TSK::StopModeT mode)
{
    {
        GuardC guard(m_meLock);
        if (m_meController != nullptr) {
            m_eventObserver.detach();
        }
        // Cleared under the same lock as the detach, so a controller attached from now on is just
        // remembered until onStart runs again.
        m_started = false;
    }
    m_overflowObserver.detach();
    SysComponentC::stop(mode);
}

void EventControllerC::attachEventObserver()
{
    if (m_meController != nullptr) {
        m_eventObserver.attach(m_meController->getExternalEventSubject());
    }
}

// Handles both the start queued by start(), which passes event 1, and the task's overflow subject.
// Event 0 changes nothing; other values attach the observers and mark the controller started.
void EventControllerC::onStart(unsigned short event, unsigned long)
{
    if (event == 0) {
        return;
    }
    m_overflowObserver.attach(m_task.getOverflowSubject());
    GuardC guard(m_meLock);
    attachEventObserver();
    m_started = true;
}

// The pointer is not called through here. It acts as a condition in onExtEvent: without a
// connected engine, events are stored at once without a position.
void EventControllerC::connect(POS::PositionEngineC& engine)
{
    GuardC guard(m_mainLock);
    m_engine = &engine;
}

void EventControllerC::disconnect(POS::PositionEngineC& engine)
{
    GuardC guard(m_mainLock);
    if (m_engine == &engine) {
        m_engine = nullptr;
    }
}

// Holds one controller at a time: while one is attached a further call gets RC_OVERFLOW, even with
// the same pointer. Before onStart has run the controller is only stored, and onStart attaches the
// observer.
long EventControllerC::attachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    GuardC guard(m_meLock);
    if (m_meController != nullptr) {
        return CPI::RC_OVERFLOW;
    }
    if (controller == nullptr) {
        return CPI::RC_NOTOK;
    }
    m_meController = controller;
    if (m_started) {
        attachEventObserver();
    }
    return RC_OK;
}

long EventControllerC::detachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    GuardC guard(m_meLock);
    if (controller == nullptr || controller != m_meController) {
        return RC_NA;
    }
    if (m_started) {
        m_eventObserver.detach();
    }
    m_meController = nullptr;
    return RC_OK;
}

void EventControllerC::convertRaw(const CIO::QX2::Msg08BodyT& body, ExtEventRawT& raw)
{
    raw = ExtEventRawT{};
    raw.week = body.unValue4;
    raw.msOfWeek = body.ulValue2;
    raw.nanoseconds = body.ulValue3;
    raw.input = body.uiValue1;
    raw.count = body.unValue5;
    raw.value = body.unValue6;
}

// The handle is the measurement-engine controller's own, not one from the local ring. On RC_NA the
// caller's raw is left as it was.
long EventControllerC::getRawExtEvent(unsigned short handle, unsigned char input, ExtEventRawT& raw)
{
    GuardC guard(m_meLock);
    CIO::QX2::Msg08BodyT body{};
    if (m_meController == nullptr || !m_meController->getEventData(handle, input, body)) {
        return RC_NA;
    }
    convertRaw(body, raw);
    return RC_OK;
}

unsigned short EventControllerC::getRawExtEventHandleLast(unsigned char input)
{
    GuardC guard(m_meLock);
    return m_meController != nullptr ? m_meController->getExtEventHandleLast(input) : NO_HANDLE;
}

long EventControllerC::resetCounters()
{
    GuardC guard(m_meLock);
    return m_meController != nullptr ? m_meController->doEventInputReset(true, true) : RC_NA;
}

void EventControllerC::setExtEventDescription(unsigned char input, const char16_t* name)
{
    if (!validInput(input) || name == nullptr) {
        return;
    }
    {
        GuardC guard(m_mainLock);
        ExtEventDescriptionT& d = inputOf(input).description;
        const size_t n = nameLength(name);
        // An unchanged name returns before the notification, so observers hear of real changes
        // only.
        if (nameLength(d.name) == n && std::equal(name, name + n, d.name)) {
            return;
        }
        // Clearing the whole field first removes the tail of a longer old name; the copy of at
        // most 80 characters then leaves the last element zero.
        std::fill(std::begin(d.name), std::end(d.name), u'\0');
        std::copy(name, name + n, d.name);
    }
    m_descriptionSubject.notify(input, 0);
}

void EventControllerC::setExtEventDescription(unsigned char input, const ExtEventDescriptionT& description)
{
    if (!validInput(input)) {
        return;
    }
    {
        GuardC guard(m_mainLock);
        ExtEventDescriptionT& d = inputOf(input).description;
        if (std::memcmp(&d, &description, sizeof d) == 0) {
            return;
        }
        d = description;
        // The structure is copied whole, so a name that fills all 81 elements is cut here to 80
        // and a terminator.
        d.name[ExtEventDescriptionT::NAME_SIZE - 1] = 0;
    }
    m_descriptionSubject.notify(input, 0);
}

// Copies the full field whatever the name's length, so the caller's buffer must hold NAME_SIZE
// (81) characters.
void EventControllerC::getExtEventDescription(unsigned char input, char16_t* name)
{
    if (!validInput(input) || name == nullptr) {
        return;
    }
    GuardC guard(m_mainLock);
    const ExtEventDescriptionT& d = inputOf(input).description;
    std::copy(std::begin(d.name), std::end(d.name), name);
}

void EventControllerC::getExtEventDescription(unsigned char input, ExtEventDescriptionT& description)
{
    if (!validInput(input)) {
        return;
    }
    GuardC guard(m_mainLock);
    description = inputOf(input).description;
}

// Takes effect with the next event; requests already with the engine still complete with their
// position.
void EventControllerC::enablePositionCalc(unsigned char input, bool on)
{
    if (!validInput(input)) {
        return;
    }
    GuardC guard(m_mainLock);
    inputOf(input).positionCalc = on;
}

long EventControllerC::getExtEvent(unsigned short handle, unsigned char input, ExtEventC& event)
{
    if (!validInput(input)) {
        return RC_NA;
    }
    GuardC guard(m_mainLock);
    InputT& in = inputOf(input);
    uint8_t slot = 0;
    // The ring manager decides whether the handle still maps to a slot; if not, event stays
    // untouched.
    if (!in.ringMgr.get(handle, slot)) {
        return RC_NA;
    }
    event = in.ring[slot];
    return RC_OK;
}

unsigned short EventControllerC::getExtEventHandleLast(unsigned char input)
{
    if (!validInput(input)) {
        return NO_HANDLE;
    }
    GuardC guard(m_mainLock);
    InputT& in = inputOf(input);
    return in.ringMgr.getCount() == 0 ? NO_HANDLE : in.ringMgr.getHndHead();
}

// Takes the next slot from the ring manager and overwrites what it held. The input number must
// have been checked, since it selects the ring.
unsigned short EventControllerC::addToRing(const ExtEventC& event)
{
    InputT& in = inputOf(event.raw.input);
    const uint8_t slot = in.ringMgr.add();
    in.ring[slot] = event;
    return in.ringMgr.getHnd(slot);
}

void EventControllerC::onExtEvent(unsigned short event, unsigned long param)
{
    CIO::QX2::Msg08BodyT body{};
    {
        GuardC guard(m_meLock);
        if (m_meController == nullptr || !m_meController->getEventData(param, body)) {
            return;
        }
    }
    ExtEventRawT raw;
    convertRaw(body, raw);
    if (!validInput(raw.input)) {
        return;
    }
    // Sent after m_meLock is released, because an observer may answer with getRawExtEvent, which
    // takes that lock.
    m_rawEventSubject.notify(event, param);

    EventPosRequestC* request = nullptr;
    unsigned short stored = NO_HANDLE;
    {
        GuardC guard(m_mainLock);
        InputT& in = inputOf(raw.input);
        if (in.positionCalc && m_engine != nullptr) {
            auto free = std::find_if(in.pool.begin(), in.pool.end(), [](const EventPosRequestC& r) { return !r.inUse; });
            if (free != in.pool.end()) {
                request = &*free;
                request->raw = raw;
                request->inUse = true;
            }
        }
        // Reached with no request when calculation is off, no engine is connected or all 21
        // requests are out; the event is then stored straight away with positionTime -1.
        if (request == nullptr) {
            ExtEventC withoutPosition;
            withoutPosition.raw = raw;
            stored = addToRing(withoutPosition);
        }
    }
    if (request == nullptr) {
        m_eventSubject.notify(stored, raw.input);
        return;
    }
    // Registered outside m_mainLock because the answer arrives in positionResult, which takes that
    // lock. inUse is already set, so another event cannot pick the same request meanwhile.
    if (POS_CTL_RegisterPosRequest(request) != RC_OK) {
        GuardC guard(m_mainLock);
        releaseRequest(*request);
    }
}

// Both engine callbacks end here, with a null point for a failure. The event is stored either way,
// so observers get a handle even when no position was found.
void EventControllerC::positionResult(EventPosRequestC& request, const POS_POINT* point, double time)
{
    ExtEventC event;
    event.raw = request.raw;
    // A point 0.0004 s from the event is accepted; one 0.002 s away is dropped and positionTime
    // stays -1.
    if (point != nullptr && std::fabs(time - request.GetReqTime()) <= MAX_TIME_DIFFERENCE_S) {
        event.positionTime = time;
        CSC::convertPointToPositionAndMeas(*point, event.position, &event.meas);
        event.position.setCoordinateSourcePos(ODM::PositionC::CoordinateSourceEnumT{SOURCE_EVENT_POSITION});
    }
    unsigned short handle = NO_HANDLE;
    {
        GuardC guard(m_mainLock);
        // The raw data was copied to event above, since the request may be reused as soon as it is
        // released.
        handle = addToRing(event);
        releaseRequest(request);
    }
    m_eventSubject.notify(handle, event.raw.input);
}

// Caller holds m_mainLock. The pool is found through request.raw.input, so raw must not change
// between registration and release; an address outside that pool panics.
void EventControllerC::releaseRequest(EventPosRequestC& request)
{
    InputT& in = inputOf(request.raw.input);
    if (&request < &in.pool.front() || &request > &in.pool.back()) {
        SYS_PANIC("poRequest>=&m_aoRequestPool[0] && poRequest<=&m_aoRequestPool[POOL_SIZE-1]:%lx, %lx",
                  reinterpret_cast<uintptr_t>(&request), 0);
        return;
    }
    request.inUse = false;
}

} // namespace QSC::EVT
