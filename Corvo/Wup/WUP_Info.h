#pragma once
// One wake-up session as the applications see it and as the session file
// stores it (152 bytes), and the result codes of the session store.
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"

#include <cstddef>
#include <cstdint>

namespace WUP {

constexpr long RC_CONFLICT = 0x4B600002;            // with another session's execution
constexpr long RC_CONFLICT_REPETITION = 0x4B600003; // with a repetition of the earliest session
constexpr long RC_START_NOT_IN_FUTURE = 0x4B600004;
constexpr long RC_NOT_FOUND = 0x4B600005;           // or no further session
constexpr long RC_FILE_OPEN = 0x4B600006;
constexpr long RC_FILE_WRITE = 0x4B600007;
constexpr long RC_FILE_READ = 0x4B600008;
constexpr long RC_FILE_END = 0x4B600009;
constexpr long RC_NO_FIRST = 0x4B60000A;            // getNext without getFirst
constexpr long RC_MODIFY_MISMATCH = 0x4B60000B;
constexpr long RC_LIST_FULL = 0x4B60000C;
constexpr long RC_NO_SESSION = 0x4B60000D;
constexpr long RC_INVALID_SETTINGS = 0x4B60000E;

constexpr unsigned short MAX_SESSIONS = 20;

// Notifications of the wake-up subject.
enum WakeUpEventT : unsigned long { RTC_ALARM = 1, SESSION_END_REACHED = 2 };

enum POINTINPUT_T : int32_t { POINT_SELECT = 1, POINT_ENTER = 2, POINT_TEMPLATE = 3 };
enum JOBINPUT_T : int32_t { JOB_NONE = 0, JOB_DEVICE_1 = 1, JOB_DEVICE_2 = 2 };

struct InfoC {
    uint16_t unSessionId = 0;
    char16_t jobName[17] = {};
    char16_t configName[18] = {};
    BSS::TIM::ModJulC start;
    uint32_t duration = 0; // seconds of one execution
    float antennaHeight = 0.0f;
    char16_t pointId[17] = {};
    uint16_t executions = 0;
    uint32_t interval = 0; // seconds between execution starts
    POINTINPUT_T pointInputMode = static_cast<POINTINPUT_T>(0);
    JOBINPUT_T jobInputDevice = JOB_NONE;
    uint8_t active = 0;
    uint8_t reserved[7] = {};

    static constexpr size_t SIZE = 152;
    // Field by field, little-endian; `out` and `in` hold SIZE bytes.
    void store(unsigned char* out) const;
    void load(const unsigned char* in);
};

static_assert(sizeof(InfoC) == InfoC::SIZE);
static_assert(offsetof(InfoC, start) == 72 && offsetof(InfoC, duration) == 88 && offsetof(InfoC, pointId) == 96 &&
              offsetof(InfoC, executions) == 130 && offsetof(InfoC, interval) == 132 &&
              offsetof(InfoC, active) == 144);

} // namespace WUP
