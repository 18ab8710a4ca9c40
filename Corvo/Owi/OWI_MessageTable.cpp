/*
 * Keeps one port's outputs as message objects in numbered slots and decides for each request which
 * slot, message id and class it gets. The fixed tables translate a request into a slot, the
 * factory row of that slot builds or re-rates the object, and periodic outputs then enter the
 * timer's queue. Accepted requests can also be written to the configuration store, from which a
 * restore brings them back with `store` false. The port's threads share the slots, the queue and
 * the counters under one lock: the public methods take it, while the helpers, such as those ending
 * in "Locked", expect it to be held. An object leaving its slot is detached and unqueued at once,
 * but while the port task runs its deletion is handed to that task.
 */
#include "Owi/OWI_MessageTable.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_NmeaOutConfig.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace OWI {

namespace {

// How an output is driven: queued at its periodic rate (unless its rate
// is 201), by its own data source at the requested rate, or on new data
// whatever the request's rate (created with rate 201).
enum DriveT : unsigned char { DRIVE_QUEUED, DRIVE_OWN, DRIVE_ON_DATA };

// Message outputs: request class (subclass within 250, code within 0),
// slot and message id per form, how the output is driven and the class's
// own choice (MsgSetupT::variant).
struct OutputSlotT {
    unsigned char msgClass;
    unsigned char subClass;
    // Null where class and subclass settle the match; set for the rows of class 0, which differ by
    // this code alone.
    const char* code;
    // Where both forms name the same slot (5, 8, 27, 32, 33), they share one output: a request in
    // the other form re-rates or replaces it instead of starting a second one.
    unsigned char binarySlot;
    unsigned char textSlot;
    // The ids are 0 in the rows driven on new data, the same value that the add methods pass for
    // those slots.
    unsigned char binaryId;
    unsigned char textId;
    DriveT drive;
    unsigned char variant;
};

// For example, a request of class 250, subclass 7 in text form gives slot 29 and id 143, and its
// variant 1 tells the class apart from 250/2, which has variant 0.
constexpr OutputSlotT OUTPUT_SLOTS[] = {
    {250, 2, nullptr, 0, 21, 129, 130, DRIVE_QUEUED, 0},                    // position and quality
    {250, 160, nullptr, 1, 22, 0, 0, DRIVE_ON_DATA, 0},                     // high-priority time
    {5, 0, nullptr, 2, 23, 0, 0, DRIVE_ON_DATA, 1},                         // event input 1
    {6, 0, nullptr, 3, 24, 0, 0, DRIVE_ON_DATA, 2},                         // event input 2
    {13, 0, nullptr, 4, 31, 2, 3, DRIVE_OWN, 0},                            // observations
    {136, 0, nullptr, 5, 5, 153, 153, DRIVE_OWN, 0},                        // satellite data
    {4, 0, nullptr, 6, 26, 148, 149, DRIVE_QUEUED, 0},                      // satellite visibility
    {16, 0, nullptr, 8, 8, 0, 0, DRIVE_ON_DATA, METEO_PART | TILT_PART},    // meteo and tilt
    {250, 7, nullptr, 9, 29, 142, 143, DRIVE_QUEUED, 1},                    // position and quality, quality kind
    {250, 8, nullptr, 10, 30, 144, 145, DRIVE_QUEUED, 0},                   // velocity and direction
    {0, 0, "RTD", 27, 27, 154, 154, DRIVE_OWN, 0},                          // real-time status
    {0, 0, "MSG", 32, 32, 156, 156, DRIVE_OWN, 0},                          // message log
    {0, 0, "RTP", 33, 33, 155, 155, DRIVE_OWN, 0},                          // reference station position
};

// Takes the first row that fits. The subclass counts only for class 250, so a class 4 request
// matches whatever its subclass holds. A class 0 request with a code that no row has falls through
// to null.
const OutputSlotT* findOutputRow(const MsgRequestT& request)
{
    for (const OutputSlotT& s : OUTPUT_SLOTS) {
        if (request.msgClass == s.msgClass && (s.msgClass != 250 || request.subClass == s.subClass) &&
            (s.code == nullptr || std::strncmp(request.code, s.code, sizeof(request.code)) == 0)) {
            return &s;
        }
    }
    return nullptr;
}

// The terminal session's request: sets the flag, removing it clears it.
constexpr unsigned char TERMINAL_CLASS = 241;

// A sentence is numbered differently by the two sources, so each row carries both numbers and each
// has its own lookup.
struct NmeaSlotT {
    unsigned char sentence;   // number in NMEA requests
    unsigned char configKind; // kind in the NMEA output configuration item
    unsigned char slot;
    unsigned char msgId;
};

// The two numberings overlap and must not be mixed: 13 is GSA as a request's sentence but ZDA as a
// configuration kind.
constexpr NmeaSlotT NMEA_SLOTS[] = {
    {5, 1, 42, 131},  // GGA
    {18, 4, 43, 132}, // GGQ
    {6, 5, 44, 133},  // GLL
    {10, 6, 45, 134}, // GNS
    {8, 12, 46, 135}, // VTG
    {9, 13, 47, 1},   // ZDA
    {13, 7, 48, 136}, // GSA
    {14, 8, 49, 137}, // GSV
    {11, 9, 50, 138}, // LLK
    {12, 10, 51, 139}, // LLQ
    {16, 2, 52, 140}, // GGK, variant 0
    {17, 3, 53, 141}, // GGK, variant 1
};

// GGK comes in two variants: sentence number 17, configuration kind 3.
constexpr unsigned char GGK_VARIANT_1_SENTENCE = 17;
constexpr unsigned char GGK_VARIANT_1_KIND = 3;

// Slots 7 and 28 are absent from OUTPUT_SLOTS, so configureOutput does not reach them;
// setUserDefinedOutput fills them.
constexpr unsigned char USER_DEFINED_BINARY_SLOT = 7;
constexpr unsigned char USER_DEFINED_TEXT_SLOT = 28;
constexpr unsigned char USER_DEFINED_BINARY_ID = 146;
constexpr unsigned char USER_DEFINED_TEXT_ID = 147;

// Slots that configuration alone fills.
constexpr unsigned char TIME_SLOT[2] = {1, 22};               // binary, text
// The time, event and meteo slots also stand in OUTPUT_SLOTS, so a request of class 250/160, 5, 6
// or 16 may already hold one when configuration adds its output. The add methods therefore look at
// the slot before they create anything.
constexpr unsigned char EVENT_SLOT[2][2] = {{2, 23}, {3, 24}}; // input 1, other input
constexpr unsigned char METEO_TILT_SLOT = 8;

// The correction-link and gateway sentences: message id and rate code.
struct LinkSentenceT {
    // Unlike the outputs above, these sentences take a rate fixed here instead of one from a
    // request or configuration entry.
    unsigned char slot;
    unsigned char msgId;
    unsigned char rate;
};
constexpr LinkSentenceT CORRECTION_GGA{MessageTableC::CORRECTION_GGA_SLOT, 150, 8}; // every 5 s
constexpr LinkSentenceT CORRECTION_UID{MessageTableC::CORRECTION_UID_SLOT, 151, 8}; // every 5 s
constexpr LinkSentenceT GATEWAY_ADV{MessageTableC::GATEWAY_ADV_SLOT, 152, 4};       // every second

// Records of the store end at index 61.
constexpr unsigned char LAST_RECORD_SLOT = 61;

// Makes an output of the setup, sends it once and lets it go: 0 sent, 8
// when it could not be made or sent (never reported as sent).
unsigned char sendOnce(const MsgFactoryRowT& factory, const MsgSetupT& setup)
{
    // The object never enters a slot or the timer queue; it lives until this function returns, so
    // an output already running in the slot is not disturbed.
    const std::unique_ptr<MsgBaseC> once = factory.create(setup);
    return once != nullptr && once->request(0, 0) == CPI::RC_OK ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

bool isPeriodic(unsigned char rate)
{
    // 0xFFFFFFFF is the decoded value of a rate code that has no interval.
    return decodeOutputRate(rate) != 0xFFFFFFFFUL;
}


} // namespace

// The timer is given the table's own lock, the one held here whenever outputs are queued, unqueued
// or rescheduled.
MessageTableC::MessageTableC(SubControllerC& subController, std::span<const MsgFactoryRowT> factories)
    : m_subController(subController), m_factories(factories), m_timer(subController.getPortTask(), m_lock)
{
}

MessageTableC::~MessageTableC()
{
    // The port task has stopped: the objects go at once, and so do the
    // deletions left in its queue for a next run.
    m_subController.getPortTask()->withdraw(this);
    // Objects still in their slots are detached and taken out of the timer queue first, so the
    // queue holds no pointer to them when the members are destroyed. Those waiting in m_removed
    // went through the same steps when they left their slots.
    for (std::unique_ptr<MsgBaseC>& message : m_slots) {
        if (message) {
            message->detach();
            m_timer.getQueue().remove(message.get());
        }
    }
}

// Entry point for commands queued on the port task with this table as receiver. The member
// function travels in param0, which is how deleteRemoved gets to run on that task.
void MessageTableC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

// Returns -1 for a request without a row and then leaves msgId untouched. The result is an int so
// that -1 stays distinct from slot numbers; callers narrow it only after testing the sign.
int MessageTableC::findOutputSlot(const MsgRequestT& request, unsigned char* msgId)
{
    const OutputSlotT* s = findOutputRow(request);
    if (s == nullptr) {
        return -1;
    }
    if (msgId != nullptr) {
        *msgId = request.binary ? s->binaryId : s->textId;
    }
    return request.binary ? s->binarySlot : s->textSlot;
}

// Looks up by the sentence number of NMEA requests; kinds from the configuration go through
// findConfiguredNmeaSlot. On -1, msgId is left as it was.
int MessageTableC::findNmeaSlot(unsigned char sentence, unsigned char* msgId)
{
    for (const NmeaSlotT& s : NMEA_SLOTS) {
        if (s.sentence == sentence) {
            if (msgId != nullptr) {
                *msgId = s.msgId;
            }
            return s.slot;
        }
    }
    return -1;
}

int MessageTableC::findConfiguredNmeaSlot(unsigned char configKind)
{
    for (const NmeaSlotT& s : NMEA_SLOTS) {
        if (s.configKind == configKind) {
            return s.slot;
        }
    }
    return -1;
}

// Null means that the slot has no message class. An object gets into a slot only through a factory
// row, so for an occupied slot the lookup finds a row.
const MsgFactoryRowT* MessageTableC::findFactory(unsigned char slot) const
{
    for (const MsgFactoryRowT& row : m_factories) {
        if (row.slot == slot) {
            return &row;
        }
    }
    return nullptr;
}

// Fills what every output needs. Variant, request, definition, entry, talker and parameter keep
// their defaults, and the caller sets those that its slot uses.
MsgSetupT MessageTableC::setupFor(bool binary, unsigned char msgId, unsigned char rate, bool active)
{
    MsgSetupT setup;
    setup.subController = &m_subController;
    setup.binary = binary;
    setup.msgId = msgId;
    setup.rate = rate;
    setup.active = active;
    return setup;
}

// The slot must be empty. The assignment would otherwise delete the old object on the spot,
// without the detaching, unqueuing and deferred deletion of removeSlotLocked. False means no class
// or a failed creation, and the slot then stays empty.
bool MessageTableC::createInSlot(unsigned char slot, const MsgSetupT& setup)
{
    const MsgFactoryRowT* factory = findFactory(slot);
    if (factory == nullptr) {
        return false;
    }
    m_slots[slot] = factory->create(setup);
    return m_slots[slot] != nullptr;
}

// Carries out a new request on a slot: creates when it is empty, re-rates when the class can, and
// replaces otherwise. On success the slot is occupied, which the callers rely on when they
// dereference it for enqueue.
bool MessageTableC::rerateOrCreate(unsigned char slot, const MsgFactoryRowT& factory, const MsgSetupT& setup)
{
    MsgBaseC* running = m_slots[slot].get();
    if (running == nullptr) {
        return createInSlot(slot, setup);
    }
    // A class that cannot be re-rated is made anew with the request, so the
    // output runs as the store keeps it.
    if (factory.rerate == nullptr) {
        return replaceInSlot(slot, factory, setup);
    }
    // The output leaves the queue before its rate changes and is not put back here. The caller's
    // enqueue does that if the new rate has an interval, so an output re-rated to a code without
    // one stays out.
    m_timer.getQueue().remove(running);
    factory.rerate(*running, setup);
    m_timer.reschedule();
    return true;
}

// For a moment the old and the new object of the slot exist together. The old one must be gone
// from the slot before the new one moves in, because removeSlotLocked takes whatever the slot
// holds.
bool MessageTableC::replaceInSlot(unsigned char slot, const MsgFactoryRowT& factory, const MsgSetupT& setup)
{
    // Made first: an output that cannot be made leaves the slot's own (one
    // that configuration made, say) running.
    std::unique_ptr<MsgBaseC> made = factory.create(setup);
    if (made == nullptr) {
        return false;
    }
    removeSlotLocked(slot);
    m_slots[slot] = std::move(made);
    return true;
}

// Can be called for an output that is already queued: the contains test prevents a second entry.
// The timer is rescheduled after the insertion because the new output may be due before those
// already waiting.
void MessageTableC::enqueue(MsgBaseC& message)
{
    // Outputs without an interval (off, one-shot, on new data) never become due.
    if (isPeriodic(message.getRate()) && !m_timer.getQueue().contains(&message)) {
        m_timer.getQueue().insert(&message);
        m_timer.reschedule();
    }
}

// With `store` true this is a live request: a running output is re-rated where possible and the
// request is saved. With `store` false the slot's content is replaced and the store is not
// written. Nothing is saved unless the output was made.
unsigned char MessageTableC::configureOutput(const MsgRequestT& request, bool store)
{
    BSS::TSK::GuardC guard(m_lock);
    if (request.msgClass == TERMINAL_CLASS) {
        m_subController.setTerminalSession(true);
        return RESULT_DONE;
    }
    const OutputSlotT* row = findOutputRow(request);
    if (row == nullptr) {
        return RESULT_UNKNOWN;
    }
    const bool binary = request.binary != 0;
    const unsigned char slot = binary ? row->binarySlot : row->textSlot;
    const MsgFactoryRowT* factory = findFactory(slot);
    if (factory == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    // A row driven on new data runs with RATE_ON_NEW_DATA whatever rate was asked for, but
    // storeRecord below keeps the request as it came. The output starts inactive if its group is
    // suspended, and resume activates it later.
    MsgSetupT setup = setupFor(binary, binary ? row->binaryId : row->textId,
                            row->drive == DRIVE_ON_DATA ? static_cast<unsigned char>(RATE_ON_NEW_DATA) : request.rate,
                            activeFor(binary ? GROUP_BINARY : GROUP_TEXT));
    setup.variant = row->variant;
    setup.request = &request;
    // A restore replaces what the slot holds with the stored output.
    if (!(store ? rerateOrCreate(slot, *factory, setup) : replaceInSlot(slot, *factory, setup))) {
        return RESULT_NOT_AVAILABLE;
    }
    // Outputs driven by their own source or by new data stay out of the timer queue, even when the
    // request names a periodic rate.
    if (row->drive == DRIVE_QUEUED) {
        enqueue(*m_slots[slot]);
    }
    if (store) {
        storeRecord(slot, request);
    }
    return RESULT_DONE;
}

unsigned char MessageTableC::removeRequestedOutput(const MsgRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    if (request.msgClass == TERMINAL_CLASS) {
        m_subController.setTerminalSession(false);
        return RESULT_DONE;
    }
    const int slot = findOutputSlot(request);
    if (slot < 0) {
        return RESULT_UNKNOWN;
    }
    // Both steps run even if the slot is empty, so a record whose output could not be made is
    // removed too, and the answer is still "done".
    removeSlotLocked(static_cast<unsigned char>(slot));
    deleteRecord(static_cast<unsigned char>(slot));
    return RESULT_DONE;
}

// The NMEA counterpart of configureOutput, with the same meaning of `store`. Here a rate without
// interval needs no case of its own, since enqueue ignores such outputs.
unsigned char MessageTableC::configureNmeaOutput(const NmeaRequestT& request, bool store)
{
    BSS::TSK::GuardC guard(m_lock);
    unsigned char msgId = 0;
    const int found = findNmeaSlot(request.sentence, &msgId);
    if (found < 0) {
        return RESULT_OUT_OF_RANGE;
    }
    const auto slot = static_cast<unsigned char>(found);
    const MsgFactoryRowT* factory = findFactory(slot);
    if (factory == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    MsgSetupT setup = setupFor(false, msgId, request.rate, activeFor(GROUP_NMEA));
    setup.variant = request.sentence == GGK_VARIANT_1_SENTENCE ? 1 : 0;
    if (!(store ? rerateOrCreate(slot, *factory, setup) : replaceInSlot(slot, *factory, setup))) {
        return RESULT_NOT_AVAILABLE;
    }
    enqueue(*m_slots[slot]);
    if (store) {
        storeNmeaRecord(slot, request);
    }
    return RESULT_DONE;
}

unsigned char MessageTableC::removeNmeaOutput(const NmeaRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    // This rate clears the whole NMEA group with its records; the sentence number is not looked
    // at, so it need not be a known one.
    if (request.rate == RATE_OFF_PORT) {
        removeOutputsLocked(GROUP_NMEA);
        return RESULT_DONE;
    }
    const int slot = findNmeaSlot(request.sentence);
    if (slot < 0) {
        return RESULT_OUT_OF_RANGE;
    }
    removeSlotLocked(static_cast<unsigned char>(slot));
    deleteRecord(static_cast<unsigned char>(slot));
    return RESULT_DONE;
}

unsigned char MessageTableC::sendNmeaOnce(unsigned char sentence)
{
    BSS::TSK::GuardC guard(m_lock);
    const int slot = findNmeaSlot(sentence);
    if (slot < 0) {
        return RESULT_OUT_OF_RANGE;
    }
    const MsgFactoryRowT* factory = findFactory(static_cast<unsigned char>(slot));
    if (factory == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    // Built active whatever the state of the NMEA group, so suspending the group does not by
    // itself make a one-shot sentence inactive.
    MsgSetupT setup = setupFor(false, 0, RATE_ONCE, true);
    setup.variant = sentence == GGK_VARIANT_1_SENTENCE ? 1 : 0;
    return sendOnce(*factory, setup);
}

// Handles three cases: an off rate empties the slot, a one-shot rate sends without touching the
// running output, and another rate replaces it. The definition is kept in m_userDefinitions, not
// written to the store from here.
unsigned char MessageTableC::setUserDefinedOutput(const UsrRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    const bool binary = request.binary != 0;
    const unsigned char slot = binary ? USER_DEFINED_BINARY_SLOT : USER_DEFINED_TEXT_SLOT;
    if (isOffRate(request.rate)) {
        removeSlotLocked(slot);
        return RESULT_DONE;
    }
    const MsgFactoryRowT* factory = findFactory(slot);
    if (factory == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    MsgSetupT setup = setupFor(binary, binary ? USER_DEFINED_BINARY_ID : USER_DEFINED_TEXT_ID, request.rate,
                            activeFor(binary ? GROUP_BINARY : GROUP_TEXT));
    setup.definition = &request;
    if (request.rate == RATE_ONCE) {
        return sendOnce(*factory, setup);
    }
    // The old output goes first, as createInSlot needs an empty slot. If the creation then fails,
    // the slot stays empty.
    removeSlotLocked(slot);
    if (!createInSlot(slot, setup)) {
        return RESULT_NOT_AVAILABLE;
    }
    // Copied only once the output exists, so while the slot is occupied the copy describes the
    // running output.
    m_userDefinitions[binary ? 0 : 1] = request;
    enqueue(*m_slots[slot]);
    return RESULT_DONE;
}

bool MessageTableC::getUserDefinedDefinition(bool binary, unsigned char number, UsrRequestT& definition)
{
    BSS::TSK::GuardC guard(m_lock);
    const UsrRequestT& running = m_userDefinitions[binary ? 0 : 1];
    // Removing an output does not clear its definition, so the slot has to be tested as well as
    // the number; otherwise a definition that no longer runs would be reported.
    if (m_slots[binary ? USER_DEFINED_BINARY_SLOT : USER_DEFINED_TEXT_SLOT] == nullptr || running.number != number) {
        return false;
    }
    definition = running;
    return true;
}

void MessageTableC::addTimeOutput(bool text)
{
    BSS::TSK::GuardC guard(m_lock);
    const unsigned char slot = TIME_SLOT[text ? 1 : 0];
    // An output already in the slot is kept as it is, so repeated calls do no harm. After close()
    // nothing is added.
    if (!m_closed && m_slots[slot] == nullptr) {
        createInSlot(slot, setupFor(!text, 0, RATE_ON_NEW_DATA, activeFor(text ? GROUP_TEXT : GROUP_BINARY)));
    }
}

void MessageTableC::removeTimeOutputs()
{
    BSS::TSK::GuardC guard(m_lock);
    removeSlotLocked(TIME_SLOT[1]);
    removeSlotLocked(TIME_SLOT[0]);
}

void MessageTableC::addEventOutput(unsigned char eventInput, bool text)
{
    BSS::TSK::GuardC guard(m_lock);
    // Input 1 takes the first pair of slots and any other number the second: input 2 in text form
    // gives slot 24.
    const unsigned char slot = EVENT_SLOT[eventInput == 1 ? 0 : 1][text ? 1 : 0];
    if (!m_closed && m_slots[slot] == nullptr) {
        MsgSetupT setup = setupFor(!text, 0, RATE_ON_NEW_DATA, activeFor(text ? GROUP_TEXT : GROUP_BINARY));
        setup.variant = eventInput == 1 ? 1 : 2;
        createInSlot(slot, setup);
    }
}

void MessageTableC::removeEventOutputs(unsigned char eventInput)
{
    BSS::TSK::GuardC guard(m_lock);
    const unsigned char* slots = EVENT_SLOT[eventInput == 1 ? 0 : 1];
    removeSlotLocked(slots[1]);
    removeSlotLocked(slots[0]);
}

// The slot holds one output for both parts. The first call creates it with the given parts, and a
// later call passes further parts to the running output through rerate. No queue handling is
// needed, since this output runs on new data and is not queued.
void MessageTableC::addMeteoTilt(bool meteo, bool tilt)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_closed) {
        return;
    }
    MsgSetupT setup = setupFor(true, 0, RATE_ON_NEW_DATA, activeFor(GROUP_BINARY));
    setup.variant = static_cast<unsigned char>((meteo ? METEO_PART : 0) | (tilt ? TILT_PART : 0));
    if (MsgBaseC* running = m_slots[METEO_TILT_SLOT].get(); running != nullptr) {
        // The row is used without a null test because an output is running, and only a row can
        // have made it.
        if (const MsgFactoryRowT* factory = findFactory(METEO_TILT_SLOT); factory->rerate != nullptr) {
            factory->rerate(*running, setup);
        }
        return;
    }
    createInSlot(METEO_TILT_SLOT, setup);
}

void MessageTableC::removeMeteoTilt(bool meteo, bool tilt)
{
    BSS::TSK::GuardC guard(m_lock);
    MsgBaseC* running = m_slots[METEO_TILT_SLOT].get();
    if (running == nullptr) {
        return;
    }
    const auto parts = static_cast<unsigned char>((meteo ? METEO_PART : 0) | (tilt ? TILT_PART : 0));
    const MsgFactoryRowT* factory = findFactory(METEO_TILT_SLOT);
    // Without partsOff, the rest is computed as if both parts had been on: switching off meteo
    // leaves 3 & ~1 = 2, so the output stays; switching off both leaves 0 and the slot is emptied.
    const unsigned char left = factory->partsOff != nullptr
                                   ? factory->partsOff(*running, parts)
                                   : static_cast<unsigned char>((METEO_PART | TILT_PART) & ~parts);
    if (left == 0) {
        removeSlotLocked(METEO_TILT_SLOT);
    }
}

// The first caller wins: while the slot is occupied, a further call changes nothing, and its
// parameter is dropped. To change the parameter, remove the sentence and add it again.
void MessageTableC::addLinkSentence(unsigned char slot, unsigned char msgId, unsigned char rate,
                                    unsigned long parameter)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_closed || m_slots[slot] != nullptr) {
        return;
    }
    MsgSetupT setup = setupFor(false, msgId, rate, true);
    setup.parameter = parameter;
    if (createInSlot(slot, setup)) {
        enqueue(*m_slots[slot]);
    }
}

void MessageTableC::addCorrectionGga(unsigned long holdLastPosition)
{
    addLinkSentence(CORRECTION_GGA.slot, CORRECTION_GGA.msgId, CORRECTION_GGA.rate, holdLastPosition);
}

void MessageTableC::removeCorrectionGga()
{
    removeSlot(CORRECTION_GGA.slot);
}

void MessageTableC::addCorrectionUid(unsigned long entry)
{
    addLinkSentence(CORRECTION_UID.slot, CORRECTION_UID.msgId, CORRECTION_UID.rate, entry);
}

void MessageTableC::removeCorrectionUid()
{
    removeSlot(CORRECTION_UID.slot);
}

void MessageTableC::addGatewayAdv()
{
    addLinkSentence(GATEWAY_ADV.slot, GATEWAY_ADV.msgId, GATEWAY_ADV.rate, 0);
}

void MessageTableC::removeGatewayAdv()
{
    removeSlot(GATEWAY_ADV.slot);
}

void MessageTableC::addConfiguredNmeaOutput(const QCF::NmeaMessageCfgT& entry, const char* talker)
{
    BSS::TSK::GuardC guard(m_lock);
    const int found = findConfiguredNmeaSlot(entry.getType());
    if (m_closed || found < 0) {
        return;
    }
    const auto slot = static_cast<unsigned char>(found);
    // The slot is emptied before the interval is checked, so an entry whose interval has no rate
    // code also ends the sentence that ran there.
    removeSlotLocked(slot);
    unsigned char msgId = 0;
    for (const NmeaSlotT& s : NMEA_SLOTS) {
        if (s.slot == slot) {
            msgId = s.msgId;
        }
    }
    // Trigger 0 means sending by time. With other triggers the output is created but not queued,
    // so its rate code is not checked either.
    const bool timeDriven = entry.outputTrigger == 0;
    const unsigned char rate = CIO::QX2::encodeOutputRate(entry.rate);
    if (timeDriven && !isPeriodic(rate)) {
        // An interval without rate code would never fall due.
        std::fprintf(stderr, "owi: port %u: the %s interval of %lu ms has no output rate; the sentence is not sent\n",
                     unsigned(m_subController.getPortIndex()), entry.getName(), static_cast<unsigned long>(entry.rate));
        return;
    }
    MsgSetupT setup = setupFor(false, msgId, rate, true);
    setup.variant = entry.getType() == GGK_VARIANT_1_KIND ? 1 : 0;
    setup.entry = &entry;
    setup.talker = talker;
    if (createInSlot(slot, setup) && timeDriven) {
        enqueue(*m_slots[slot]);
    }
}

// The outputs stay in their slots and in the timer queue and are only switched inactive.
// Suspensions do not nest: after two calls, a single resume makes the group active again.
void MessageTableC::suspend(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_suspended[group]) {
        return;
    }
    m_suspended[group] = true;
    // A group is a block of GROUP_SIZE consecutive slots, so group 1 begins at slot GROUP_SIZE and
    // ends just before 2 * GROUP_SIZE.
    for (unsigned slot = group * GROUP_SIZE; slot < (group + 1U) * GROUP_SIZE; ++slot) {
        if (m_slots[slot] != nullptr) {
            m_slots[slot]->setActive(false);
        }
    }
}

void MessageTableC::resume(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    if (!m_suspended[group]) {
        return;
    }
    m_suspended[group] = false;
    for (unsigned slot = group * GROUP_SIZE; slot < (group + 1U) * GROUP_SIZE; ++slot) {
        if (m_slots[slot] != nullptr) {
            m_slots[slot]->setActive(true);
        }
    }
}

bool MessageTableC::isSuspended(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    return m_suspended[group];
}

void MessageTableC::removeOutputs(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    removeOutputsLocked(group);
}

// Needs the lock held. Unlike close(), it also deletes the stored records, so the group's outputs
// do not return with a restore.
void MessageTableC::removeOutputsLocked(GroupT group)
{
    for (unsigned slot = group * GROUP_SIZE; slot < (group + 1U) * GROUP_SIZE; ++slot) {
        // Records of slots not holding an output (kept while their class
        // was not available) go as well.
        deleteRecord(static_cast<unsigned char>(slot));
        removeSlotLocked(static_cast<unsigned char>(slot));
    }
}

void MessageTableC::removeSlot(unsigned char slot)
{
    BSS::TSK::GuardC guard(m_lock);
    removeSlotLocked(slot);
}

// Needs the lock held; an empty slot is left alone. If the port task is not running, the object is
// deleted when this function returns.
void MessageTableC::removeSlotLocked(unsigned char slot)
{
    std::unique_ptr<MsgBaseC> message = std::move(m_slots[slot]);
    if (message == nullptr) {
        return;
    }
    message->detach();
    m_timer.getQueue().remove(message.get());
    // While the port task runs it may be in this message's request or have
    // its update queued: the deletion queues behind them. A run that ends
    // meanwhile leaves the deletion to a next run; one the queue refuses, or
    // that the end of a run drops, leaves the message to the next deletion
    // that runs, or to the table's end.
    BSS::TSK::CommandTaskC* task = m_subController.getPortTask();
    if (task->isRunning()) {
        m_removed.push_back(std::move(message));
        ++m_removedCount;
        // The command carries the running total of removals, not a slot or a pointer. If the
        // command for total 1 is refused and the one for total 2 runs, it deletes both objects.
        if (task->requestExecution(BSS::TSK::Param0T(&MessageTableC::deleteRemoved), this, 0, m_removedCount) !=
            CPI::RC_OK) {
            std::fprintf(stderr, "owi: port %u: the port task refused the deletion of slot %u's output; kept\n",
                         unsigned(m_subController.getPortIndex()), unsigned(slot));
        }
    }
    m_timer.reschedule();
}

void MessageTableC::deleteRemoved(unsigned short, unsigned long removed)
{
    // Declared before the guard, so it is destroyed after it: the lock is released first, and then
    // the objects are deleted.
    std::vector<std::unique_ptr<MsgBaseC>> going; // deleted without the table lock
    BSS::TSK::GuardC guard(m_lock);
    // m_removed is in order of removal, and its front is number m_deletedCount + 1. With 3 deleted
    // and a command for 5, two objects go; a command whose total has already been reached does
    // nothing.
    for (; m_deletedCount < removed; ++m_deletedCount) {
        going.push_back(std::move(m_removed.front()));
        m_removed.pop_front();
    }
}

// Empties the slots but leaves the stored records, so the outputs can be restored later. Emptying
// and setting the flag happen under one lock, so no add method can fill a slot in between and find
// the table still open.
void MessageTableC::close()
{
    BSS::TSK::GuardC guard(m_lock);
    for (unsigned slot = 0; slot < SLOT_COUNT; ++slot) {
        removeSlotLocked(static_cast<unsigned char>(slot));
    }
    m_closed = true;
}

bool MessageTableC::isClosed()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_closed;
}

MsgBaseC* MessageTableC::getMessage(unsigned char slot)
{
    BSS::TSK::GuardC guard(m_lock);
    // Null for an empty slot as well as for a number outside the table.
    return slot < SLOT_COUNT ? m_slots[slot].get() : nullptr;
}

// A missing store is no error, and a failed write is only reported: the output goes on running but
// will be absent after a restore.
void MessageTableC::storeRecord(unsigned char slot, const MsgRequestT& request)
{
    if (ConfigC* store = m_subController.getContainer().getConfigStore(); store != nullptr) {
        if (const long rc = store->storeOutputRecord(m_subController.getPortIndex(), slot, request); rc != CPI::RC_OK) {
            std::fprintf(stderr, "owi: port %u: the output of slot %u runs but was not kept in the store (%ld)\n",
                         unsigned(m_subController.getPortIndex()), unsigned(slot), rc);
        }
    }
}

void MessageTableC::storeNmeaRecord(unsigned char slot, const NmeaRequestT& request)
{
    if (ConfigC* store = m_subController.getContainer().getConfigStore(); store != nullptr) {
        if (const long rc = store->storeNmeaRecord(m_subController.getPortIndex(), slot, request); rc != CPI::RC_OK) {
            std::fprintf(stderr, "owi: port %u: the sentence of slot %u runs but was not kept in the store (%ld)\n",
                         unsigned(m_subController.getPortIndex()), unsigned(slot), rc);
        }
    }
}

// Slots above LAST_RECORD_SLOT are skipped, so callers may pass any slot, as removeOutputsLocked
// does when it walks a whole group.
void MessageTableC::deleteRecord(unsigned char slot)
{
    // A slot without record (the usual case) answers a failure too: nothing to tell.
    if (ConfigC* store = m_subController.getContainer().getConfigStore(); store != nullptr && slot <= LAST_RECORD_SLOT) {
        (void)store->deleteRecord(m_subController.getPortIndex(), slot);
    }
}

} // namespace OWI
