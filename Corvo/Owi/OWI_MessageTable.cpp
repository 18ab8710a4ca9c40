#include "Owi/OWI_MessageTable.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"

#include <cstring>

namespace OWI {

namespace {

// Message outputs: request class (subclass within 250, code within 0),
// slot and message id per form.
struct OutputSlotT {
    unsigned char msgClass;
    unsigned char subClass;
    const char* code;
    unsigned char binarySlot;
    unsigned char textSlot;
    unsigned char binaryId;
    unsigned char textId;
};

constexpr OutputSlotT OUTPUT_SLOTS[] = {
    {250, 2, nullptr, 0, 21, 129, 130},   // position and quality
    {250, 160, nullptr, 1, 22, 0, 0},     // high-priority time
    {5, 0, nullptr, 2, 23, 0, 0},         // event input 1
    {6, 0, nullptr, 3, 24, 0, 0},         // event input 2
    {13, 0, nullptr, 4, 31, 2, 3},        // observations
    {136, 0, nullptr, 5, 5, 153, 153},    // satellite data
    {4, 0, nullptr, 6, 26, 148, 149},     // satellite visibility
    {16, 0, nullptr, 8, 8, 0, 0},         // meteo and tilt
    {250, 7, nullptr, 9, 29, 142, 143},   // position and quality, quality kind
    {250, 8, nullptr, 10, 30, 144, 145},  // velocity and direction
    {0, 0, "RTD", 27, 27, 154, 154},      // real-time status
    {0, 0, "MSG", 32, 32, 156, 156},      // message log
    {0, 0, "RTP", 33, 33, 155, 155},      // reference station position
};

// The terminal session's request: sets the flag, removing it clears it.
constexpr unsigned char TERMINAL_CLASS = 241;

struct NmeaSlotT {
    unsigned char sentence;   // number in NMEA requests
    unsigned char configKind; // kind in the NMEA output configuration item
    unsigned char slot;
    unsigned char msgId;
};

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

constexpr unsigned char USER_DEFINED_BINARY_SLOT = 7;
constexpr unsigned char USER_DEFINED_TEXT_SLOT = 28;


} // namespace

MessageTableC::MessageTableC(SubControllerC& subController) : m_subController(subController) {}

int MessageTableC::findOutputSlot(const MsgRequestT& request, unsigned char* msgId)
{
    for (const OutputSlotT& s : OUTPUT_SLOTS) {
        const bool match = request.msgClass == s.msgClass &&
                           (s.msgClass != 250 || request.subClass == s.subClass) &&
                           (s.code == nullptr || std::strncmp(request.code, s.code, sizeof(request.code)) == 0);
        if (match) {
            if (msgId != nullptr) {
                *msgId = request.binary ? s.binaryId : s.textId;
            }
            return request.binary ? s.binarySlot : s.textSlot;
        }
    }
    return -1;
}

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

unsigned char MessageTableC::configureOutput(const MsgRequestT& request, bool /*store*/)
{
    BSS::TSK::GuardC guard(m_lock);
    if (request.msgClass == TERMINAL_CLASS) {
        m_subController.setTerminalSession(true);
        return RESULT_DONE;
    }
    return findOutputSlot(request) < 0 ? RESULT_UNKNOWN : RESULT_NOT_AVAILABLE;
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
    deleteRecord(static_cast<unsigned char>(slot));
    return RESULT_DONE;
}

unsigned char MessageTableC::configureNmeaOutput(const NmeaRequestT& request, bool /*store*/)
{
    BSS::TSK::GuardC guard(m_lock);
    return findNmeaSlot(request.sentence) < 0 ? RESULT_OUT_OF_RANGE : RESULT_NOT_AVAILABLE;
}

unsigned char MessageTableC::removeNmeaOutput(const NmeaRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    if (request.rate == RATE_OFF_PORT) {
        removeOutputs(GROUP_NMEA);
        return RESULT_DONE;
    }
    const int slot = findNmeaSlot(request.sentence);
    if (slot < 0) {
        return RESULT_OUT_OF_RANGE;
    }
    deleteRecord(static_cast<unsigned char>(slot));
    return RESULT_DONE;
}

unsigned char MessageTableC::setUserDefinedOutput(const UsrRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    // Switching off finds nothing running; every output needs the
    // user-defined message class.
    return isOffRate(request.rate) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

bool MessageTableC::getUserDefinedDefinition(bool, unsigned char, UsrRequestT&)
{
    return false; // no user-defined output can run (see setUserDefinedOutput)
}

void MessageTableC::suspend(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    m_suspended[group] = true;
}

void MessageTableC::resume(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    m_suspended[group] = false;
}

bool MessageTableC::isSuspended(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    return m_suspended[group];
}

void MessageTableC::removeOutputs(GroupT group)
{
    BSS::TSK::GuardC guard(m_lock);
    const unsigned first = group * GROUP_SIZE;
    for (unsigned slot = first; slot < first + GROUP_SIZE; ++slot) {
        deleteRecord(static_cast<unsigned char>(slot));
    }
}

void MessageTableC::close()
{
    BSS::TSK::GuardC guard(m_lock);
    m_closed = true;
}

bool MessageTableC::isClosed()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_closed;
}

void MessageTableC::deleteRecord(unsigned char slot)
{
    // Record indices of the store end at 61; the group slots beyond hold none.
    if (ConfigC* store = m_subController.getContainer().getConfigStore(); store != nullptr && slot <= 61) {
        store->deleteRecord(m_subController.getPortIndex(), slot);
    }
}

} // namespace OWI
