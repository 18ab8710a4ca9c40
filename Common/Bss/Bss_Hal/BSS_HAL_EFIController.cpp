/*
 * Talks to a controller board in checked frames sent byte by byte and turns its registers into
 * power, battery and device information. The register methods go through accessFrame, which checks
 * the range and resynchronises the link after a failure, and exchangeFrame, which does one
 * transfer under the link mutex. handleEfiEvent reads the status registers, compares them with the
 * last known state and notifies the subjects. UpdateBatteryConditions fills a cache with its own
 * mutex, from which the battery getters answer without using the link.
 */
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace BSS::HAL {

using CPI::RC_IVPARAM;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;
using BSS::TSK::GuardC;

namespace {
constexpr unsigned char TASK_ID = 14;
constexpr unsigned short QUEUE_LENGTH = 48;
constexpr int SYNC_ATTEMPTS = 50;
constexpr unsigned char SYNC_LENGTH = 15;
constexpr unsigned char SYNC_ANSWER = 0x8F;
constexpr const char* BOARD_NUMBER = "100200300400500K";
// The power-up reason a simulation set; negative while none is set.
std::atomic<int> g_simulatedPowerUp{-1};
} // namespace

// A negative mode ends the simulation. The value is shared by all controller objects and is
// atomic, so it can be set from another task.
void setPowerUpModeForSimulation(int mode)
{
    g_simulatedPowerUp = mode;
}

EFIControllerC::EFIControllerC() : m_task(TASK_ID, QUEUE_LENGTH)
{
    m_eventGenerator.setProperties(&EFIControllerC::handleEfiEvent, &m_task, this);
    addComponent(&m_task);
}

EFIControllerC::~EFIControllerC()
{
    // The container must let go of the task before the member is destroyed.
    removeComponent(&m_task);
}

void EFIControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

long EFIControllerC::transferByte(unsigned char, unsigned char* in)
{
    *in = 0;
    return RC_OK;
}

// A frame is kind and length, address, data and check byte, at most 2 + 16 + 1 = 19 bytes. length
// must be 1 to 16, which the callers see to; it is sent less one, so 16 fits into four bits as 15.
// out is not used for a read, in is used only for a read.
long EFIControllerC::exchangeFrame(FrameKindT kind, unsigned char length, unsigned char address,
                                   const unsigned char* out, unsigned char* in)
{
    GuardC lock(m_linkMutex);
    unsigned char sent[2 + 16 + 1];
    unsigned char received[sizeof sent];
    unsigned n = 0;
    sent[n++] = static_cast<unsigned char>(kind | (length - 1));
    sent[n++] = address;
    for (unsigned i = 0; i < length; ++i) {
        sent[n++] = kind == FRAME_READ ? 0 : out[i];
    }
    unsigned sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        sum += sent[i];
    }
    // The check byte is the sum less one: a sum of 0x105 gives 0x04. A line that delivers only
    // zeros has the sum 0 and would need 0xFF, so it does not pass as a good answer.
    sent[n] = static_cast<unsigned char>((sum - 1) & 0xFF);
    ++n;
    for (unsigned i = 0; i < n; ++i) {
        if (transferByte(sent[i], &received[i]) != RC_OK) {
            return RC_LINK_TRANSFER;
        }
    }
    // A sync frame is judged by its last answer byte alone, since the ordinary check means nothing
    // while the two sides are out of step.
    if (kind == FRAME_SYNC) {
        return received[n - 1] == SYNC_ANSWER ? RC_OK : RC_LINK_SYNC;
    }
    // The board answers one byte behind: its check byte comes with our last byte.
    unsigned answerSum = 0;
    // Byte 0 belongs to no answer yet and is left out. For two data bytes n is 5: bytes 1 to 3 are
    // summed, byte 4 is the check and the data start at byte 2.
    for (unsigned i = 1; i + 1 < n; ++i) {
        answerSum += received[i];
    }
    if (received[n - 1] != static_cast<unsigned char>((answerSum - 1) & 0xFF)) {
        return RC_LINK_CHECK;
    }
    if (kind == FRAME_READ) {
        std::memcpy(in, received + 2, length);
    }
    return RC_OK;
}

// Tries once, then sends up to 50 sync frames until one is answered and tries a second time, whose
// result counts. A write may therefore reach the board twice. The mutex is taken frame by frame,
// so a sequence that must not be split has to hold it itself, as readMemory does.
long EFIControllerC::accessFrame(FrameKindT kind, unsigned char length, unsigned char address,
                                 const unsigned char* out, unsigned char* in)
{
    if (!m_available) {
        return RC_NOTOK;
    }
    // The registers span 48 bytes: 8 bytes at address 40 still fit, at 41 they do not.
    if (length == 0 || length > 16 || address + length > 48) {
        return RC_IVPARAM;
    }
    if (exchangeFrame(kind, length, address, out, in) == RC_OK) {
        return RC_OK;
    }
    unsigned char sync[SYNC_LENGTH];
    std::memset(sync, 0x80, sizeof sync);
    for (int i = 0; i < SYNC_ATTEMPTS; ++i) {
        if (exchangeFrame(FRAME_SYNC, SYNC_LENGTH, 0x80, sync, nullptr) == RC_OK) {
            break;
        }
    }
    return exchangeFrame(kind, length, address, out, in);
}

long EFIControllerC::GetFrame(unsigned char length, unsigned char address, unsigned char* buffer)
{
    return accessFrame(FRAME_READ, length, address, nullptr, buffer);
}

long EFIControllerC::PutFrame(unsigned char length, unsigned char address, const unsigned char* data)
{
    return accessFrame(FRAME_WRITE, length, address, data, nullptr);
}

long EFIControllerC::GetSPIErrorCounter(unsigned char* count)
{
    return readRegister(REG_SPI_ERRORS, count);
}

// The high half byte is the major number, so 0x21 is revision 2.1. A failed read leaves both
// outputs untouched.
long EFIControllerC::GetSWRevision(unsigned char* major, unsigned char* minor)
{
    unsigned char v = 0;
    const long rc = readRegister(REG_REVISION, &v);
    if (rc == RC_OK) {
        *major = v >> 4;
        *minor = v & 0x0F;
    }
    return rc;
}

long EFIControllerC::GetSystemStatus(unsigned char* status)
{
    return readRegister(REG_SYSTEM_STATUS, status);
}

long EFIControllerC::GetExternal12V_Status(bool* flag0, bool* flag1, bool* flag2)
{
    unsigned char v = 0;
    const long rc = readRegister(REG_EXT12V, &v);
    if (rc == RC_OK) {
        // Bit 7 tells whether the other bits mean anything: 0x85 gives true, false, true, but 0x05
        // gives three times false, with RC_OK in both cases.
        const bool valid = v & 0x80;
        *flag0 = valid && (v & 1);
        *flag1 = valid && (v & 2);
        *flag2 = valid && (v & 4);
    }
    return rc;
}

long EFIControllerC::GetExternalStatus1(unsigned char* status)
{
    return readRegister(REG_EXT_STATUS1, status);
}

long EFIControllerC::GetWakeupStatus(bool* bit3, bool* bit2, bool* bit1, bool* bit0)
{
    unsigned char v = 0;
    const long rc = readRegister(REG_EXT_STATUS2, &v);
    if (rc == RC_OK) {
        *bit3 = v & 8;
        *bit2 = v & 4;
        *bit1 = v & 2;
        *bit0 = v & 1;
    }
    return rc;
}

long EFIControllerC::Get1WireStatus(unsigned char* status)
{
    return readRegister(REG_1WIRE_STATUS, status);
}

// Splits one byte into four fields: 0xAD gives bit7 true, bits56 1, active 1 and bits02 5. active
// counts positions from 1, and bits02 holds one presence bit for each of the three batteries.
long EFIControllerC::GetBatteryStatus(bool* bit7, unsigned char* bits56, unsigned char* active, unsigned char* bits02)
{
    unsigned char v = 0;
    const long rc = readRegister(REG_BATTERY_STATUS, &v);
    if (rc == RC_OK) {
        *bit7 = v & 0x80;
        *bits56 = (v >> 5) & 3;
        *active = (v >> 3) & 3;
        *bits02 = v & 7;
    }
    return rc;
}

long EFIControllerC::GetADCValues(EFI_ADC_TYPE* values)
{
    return GetFrame(8, REG_ADC, values->values);
}

// Slots count from 1 and take two bytes each, so slot 3 starts at offset 4. The high byte comes
// first and is the device type that deviceTypeIs tests. A failed read yields 0xFFFF.
long EFIControllerC::GetDeviceID(EFI_DEVICES slot, EFI_SPECIFIC_DEVICE_TYPE* id)
{
    if (slot < 1 || slot > 8) {
        return RC_IVPARAM;
    }
    unsigned char b[2];
    const long rc = GetFrame(2, static_cast<unsigned char>(REG_DEVICE_IDS + 2 * (slot - 1)), b);
    *id = rc == RC_OK ? static_cast<EFI_SPECIFIC_DEVICE_TYPE>(b[0] << 8 | b[1]) : 0xFFFF;
    return rc;
}

long EFIControllerC::GetDeviceIDs(EFI_DEVICE_TYPE* ids)
{
    // All eight IDs fit into one frame of the greatest length, so they come from a single
    // transfer.
    unsigned char b[16];
    const long rc = GetFrame(16, REG_DEVICE_IDS, b);
    for (int i = 0; i < 8; ++i) {
        ids->ids[i] = rc == RC_OK ? static_cast<EFI_SPECIFIC_DEVICE_TYPE>(b[2 * i] << 8 | b[2 * i + 1]) : 0xFFFF;
    }
    return rc;
}

long EFIControllerC::GetScretchRegVal(unsigned char* value)
{
    return readRegister(REG_SCRATCH, value);
}

long EFIControllerC::SetScretchRegVal(unsigned char value)
{
    return PutFrame(1, REG_SCRATCH, &value);
}

long EFIControllerC::SetBatteryStatus(unsigned char a, unsigned char b, unsigned char c)
{
    // Puts a, b and c where GetBatteryStatus finds bit7, bits56 and active: 1, 2 and 3 give 0xD8.
    // b and c must stay within 0 to 3, or they run into the field above.
    const unsigned char frame[2] = {static_cast<unsigned char>((((a << 2) | b) << 2 | c) << 3), 2};
    return PutFrame(2, REG_COMMAND, frame);
}

// A simulated mode comes before everything else and needs no link. Otherwise bit 0x10 of the
// system status gives mode 0 and the second status register decides the rest, where 0x40 goes
// before 0x80 and neither gives 3.
long EFIControllerC::GetPowerUpMode(EFI_POWER_UP_MODE* mode)
{
    if (const int simulated = g_simulatedPowerUp; simulated >= 0) {
        *mode = static_cast<EFI_POWER_UP_MODE>(simulated);
        return RC_OK;
    }
    unsigned char system = 0;
    long rc = GetSystemStatus(&system);
    if (rc != RC_OK) {
        return rc;
    }
    if (system & 0x10) {
        *mode = 0;
        return RC_OK;
    }
    unsigned char ext2 = 0;
    rc = readRegister(REG_EXT_STATUS2, &ext2);
    if (rc == RC_OK) {
        *mode = (ext2 & 0x40) ? 1 : (ext2 & 0x80) ? 2 : 3;
    }
    return rc;
}

// The battery kind at a position depends on the board: the variant comes first, then the board
// type. Kind 0 means no battery there, as for position 2 of the variant or a position above 2.
EFI_BAT_TYPE EFIControllerC::positionToKind(EFI_BAT_POS_TYPE position) const
{
    static const EFI_BAT_TYPE VARIANT[3] = {1, 3, 0};
    static const EFI_BAT_TYPE TYPED[3] = {1, 2, 3};
    static const EFI_BAT_TYPE TYPE0[3] = {1, 4, 3};
    if (position > 2) {
        return 0;
    }
    return m_variant ? VARIANT[position] : m_boardType != 0 ? TYPED[position] : TYPE0[position];
}

// Searches positionToKind backwards, so the tables exist only once. A kind above the board's limit
// gives RC_NA; one within the limit but in no position, such as kind 2 on board type 0, gives
// RC_NOTOK.
long EFIControllerC::kindToPosition(EFI_BAT_TYPE kind, EFI_BAT_POS_TYPE* position) const
{
    const EFI_BAT_TYPE limit = (m_variant || m_boardType != 0) ? 3 : 4;
    if (kind == 0 || kind > limit) {
        return RC_NA;
    }
    for (EFI_BAT_POS_TYPE p = 0; p < 3; ++p) {
        if (positionToKind(p) == kind) {
            *position = p;
            return RC_OK;
        }
    }
    return RC_NOTOK;
}

long EFIControllerC::GetActiveBattery(EFI_BAT_TYPE* kind)
{
    bool b7 = false;
    unsigned char b56 = 0, active = 0, b02 = 0;
    const long rc = GetBatteryStatus(&b7, &b56, &active, &b02);
    if (rc != RC_OK) {
        return rc;
    }
    // The field counts from 1 and 0 means none. On board type 0 an active field of 2 is position 1
    // and so kind 4.
    if (m_variant) {
        *kind = active == 1 ? 1 : active == 2 ? 3 : 0;
    } else {
        *kind = (active >= 1 && active <= 3) ? positionToKind(static_cast<EFI_BAT_POS_TYPE>(active - 1)) : 0;
    }
    return RC_OK;
}

// Answers from the last successful UpdateBatteryConditions and gives RC_NA before there was one.
long EFIControllerC::GetBatteryConditions(EFI_BAT_POS_TYPE* active, EFI_BATTERY_CONDITION conditions[3])
{
    GuardC lock(m_batteryMutex);
    if (!m_cacheValid) {
        return RC_NA;
    }
    *active = m_cacheActive;
    std::copy(m_cache, m_cache + 3, conditions);
    return RC_OK;
}

long EFIControllerC::GetBatteryCondition(EFI_BAT_TYPE kind, EFI_BATTERY_CONDITION* condition)
{
    GuardC lock(m_batteryMutex);
    if (!m_cacheValid) {
        return RC_NA;
    }
    for (const EFI_BATTERY_CONDITION& c : m_cache) {
        // Kind 0 is excluded because an empty position carries it in the cache too.
        if (c.kind == kind && kind != 0) {
            *condition = c;
            return RC_OK;
        }
    }
    return RC_NA;
}

// Reads everything before it takes the battery mutex, so cache readers do not wait for the link.
// Any failure leaves the cache as it was, though conditions may already be partly filled.
long EFIControllerC::UpdateBatteryConditions(EFI_BAT_POS_TYPE* active, EFI_BATTERY_CONDITION conditions[3])
{
    unsigned char system = 0, oneWire = 0, ext1 = 0;
    EFI_ADC_TYPE adc{};
    bool b7 = false;
    unsigned char b56 = 0, activeField = 0, present = 0;
    EFI_BAT_TYPE activeKind = 0;
    long rc = RC_OK;
    // The chain stops at the first failing read, and rc then holds the result of that one.
    if ((rc = GetSystemStatus(&system)) != RC_OK || (rc = GetADCValues(&adc)) != RC_OK ||
        (rc = GetBatteryStatus(&b7, &b56, &activeField, &present)) != RC_OK ||
        (rc = GetActiveBattery(&activeKind)) != RC_OK || (rc = Get1WireStatus(&oneWire)) != RC_OK) {
        return rc;
    }
    for (EFI_DEVICES slot = 1; slot <= 3; ++slot) {
        EFI_SPECIFIC_DEVICE_TYPE id = 0;
        if ((oneWire >> (slot - 1)) & 1u) {
            if ((rc = GetDeviceID(slot, &id)) != RC_OK) {
                return rc;
            }
        }
    }
    if ((rc = GetExternalStatus1(&ext1)) != RC_OK) {
        return rc;
    }
    bool found = false;
    for (EFI_BAT_POS_TYPE p = 0; p < 3; ++p) {
        conditions[p] = EFI_BATTERY_CONDITION{};
        conditions[p].kind = positionToKind(p);
        conditions[p].present = (present >> p) & 1u;
        // Kind 0 must not match, or an empty position would count as the active battery when none
        // is active.
        if (activeKind != 0 && conditions[p].kind == activeKind) {
            *active = p;
            found = true;
        }
    }
    if (!found) {
        return RC_NOTOK;
    }
    GuardC lock(m_batteryMutex);
    m_cacheValid = true;
    m_cacheActive = *active;
    std::copy(conditions, conditions + 3, m_cache);
    return RC_OK;
}

long EFIControllerC::GetBatteryTemperatureLimits(short* lowest, short* highest)
{
    // The limits start crossed over, so the first reading replaces both. Without any reading they
    // stay at 100 and -100 and the result is RC_NA.
    short low = 100, high = -100;
    bool any = false;
    for (EFI_BAT_POS_TYPE p = 0; p < 3; ++p) {
        short t = 0;
        if (GetBatteryTemperature(p, &t) == RC_OK) {
            low = std::min(low, t);
            high = std::max(high, t);
            any = true;
        }
    }
    *lowest = low;
    *highest = high;
    return any ? RC_OK : RC_NA;
}

// Polls until bit 0x80 clears or a read fails. The last control value goes back to the caller,
// because readMemory looks for the error bit in it.
long EFIControllerC::waitMemoryIdle(unsigned char* control)
{
    for (;;) {
        const long rc = readRegister(REG_MEMORY_CONTROL, control);
        if (rc != RC_OK || !(*control & 0x80)) {
            return rc;
        }
        BSS::TSK::TaskC::delay(1);
    }
}

// Waits for idle, writes command and address, waits again and fetches 8 bytes. The link mutex is
// held throughout, so no other task can start a memory access in between; exchangeFrame takes it
// again, so it must allow nesting.
long EFIControllerC::readMemory(unsigned char command, unsigned short address, EFI_MEMORY_DATA* data,
                                bool checkError)
{
    GuardC lock(m_linkMutex);
    unsigned char control = 0;
    long rc = waitMemoryIdle(&control);
    if (rc != RC_OK) {
        return rc;
    }
    // The address goes low byte first: 0x0123 is sent as 0x23, 0x01.
    const unsigned char frame[4] = {command, static_cast<unsigned char>(address & 0xFF),
                                    static_cast<unsigned char>(address >> 8), 1};
    if ((rc = PutFrame(4, REG_MEMORY_CONTROL, frame)) != RC_OK || (rc = waitMemoryIdle(&control)) != RC_OK) {
        return rc;
    }
    if (checkError && (control & 0x20)) {
        return RC_NOTOK;
    }
    return GetFrame(8, REG_MEMORY_DATA, data->bytes);
}

long EFIControllerC::Get1WireMemoryData(unsigned short address, EFI_MEMORY_DATA* data)
{
    return readMemory(0x83, address, data, true);
}

long EFIControllerC::GetEEPRomMemoryData(unsigned short address, EFI_MEMORY_DATA* data)
{
    return readMemory(0x87, address, data, false);
}

// RC_OK means the board took the frame, not that the write is finished; the wait at the start of
// the next memory access covers that.
long EFIControllerC::SetEEPRomMemoryData(unsigned short address, const EFI_MEMORY_DATA* data)
{
    GuardC lock(m_linkMutex);
    unsigned char control = 0;
    const long rc = waitMemoryIdle(&control);
    if (rc != RC_OK) {
        return rc;
    }
    unsigned char frame[12] = {0xC7, static_cast<unsigned char>(address & 0xFF),
                               static_cast<unsigned char>(address >> 8), 1};
    std::memcpy(frame + 4, data->bytes, 8);
    return PutFrame(12, REG_MEMORY_CONTROL, frame);
}

bool EFIControllerC::deviceTypeIs(EFI_DEVICES slot, unsigned char a, unsigned char b)
{
    EFI_SPECIFIC_DEVICE_TYPE id = 0;
    if (GetDeviceID(slot, &id) != RC_OK) {
        return false;
    }
    const unsigned char type = static_cast<unsigned char>(id >> 8);
    return type == a || type == b;
}

// Slot 7 tells the two test boxes apart by type, 254 for assembly and 253 for service; the first
// question accepts either.
bool EFIControllerC::isTestboxConnected() { return deviceTypeIs(7, 254, 253); }
bool EFIControllerC::isAssemblyTestboxConnected() { return deviceTypeIs(7, 254, 254); }
bool EFIControllerC::isServiceTestboxConnected() { return deviceTypeIs(7, 253, 253); }

// Translates a slot into the position listeners know: 4 to 7 become 1 to 4 and 8 becomes 0, while
// the variant knows only slots 5 and 7. Slots 1 to 3 are not reported here.
void EFIControllerC::ChangeOf1WireDevice(EFI_DEVICES slot)
{
    static const int POSITIONS[9] = {-1, -1, -1, -1, 1, 2, 3, 4, 0};
    int position = (slot <= 8) ? POSITIONS[slot] : -1;
    if (m_variant) {
        position = slot == 5 ? 2 : slot == 7 ? 4 : -1;
    }
    if (position < 0) {
        return;
    }
    EFI_SPECIFIC_DEVICE_TYPE id = 0;
    const unsigned type = GetDeviceID(slot, &id) == RC_OK ? (id >> 8) : 255;
    // Type in the high byte, position in the low one: type 254 in slot 7 gives 0xFE04. Type 255
    // stands for an ID that could not be read.
    m_1WireSubject.notify(static_cast<unsigned short>(type << 8 | position), 0);
}

unsigned char EFIControllerC::calcIntBatCapWithVoltageCorvo(unsigned short mV)
{
    unsigned char reg = 0;
    long vmin = 6400;
    if (readRegister(REG_MIN_INT_BAT, &reg) == RC_OK && reg >= 64 && reg <= 69) {
        vmin = reg * 100;
    }
    long cap = mV < 7000 ? (6 * mV) / (7000 - vmin) - (6 * vmin) / (7000 - vmin) : (94L * mV) / 1000 - 652;
    return static_cast<unsigned char>(std::clamp(cap, 0L, 100L));
}

// The same idea with three lines: with the default minimum 10500 mV gives 5 percent, 11000 gives
// 11, 12000 gives 87 and 12400 reaches 100. A register value above 109 is ignored, which keeps the
// divisor at 100 or more.
unsigned char EFIControllerC::calcExtBatCapWithVoltageCorvo(unsigned short mV)
{
    unsigned char reg = 0;
    long vmin = 10000;
    if (readRegister(REG_MIN_EXT_BAT, &reg) == RC_OK && reg >= 100 && reg <= 109) {
        vmin = reg * 100;
    }
    long cap = 0;
    if (mV < 11000) {
        cap = (11L * mV) / (11000 - vmin) - (11 * vmin) / (11000 - vmin);
    } else if (mV < 12000) {
        cap = (76L * mV) / 1000 - 825;
    } else {
        cap = (13L * mV) / 400 - 303;
    }
    return static_cast<unsigned char>(std::clamp(cap, 0L, 100L));
}

// The constant added to the load keeps the divisor above zero at no load. Capacity 50 and load 250
// give 120000 / 600 = 200.
unsigned short EFIControllerC::calcIntBatRemTimeWithout1WireInfo(unsigned char capacity, unsigned short load)
{
    return static_cast<unsigned short>(capacity * 2400UL / (load + 350UL));
}

unsigned short EFIControllerC::calcExtBatRemTimeWithout1WireInfo(unsigned char capacity, unsigned short load)
{
    return static_cast<unsigned short>(capacity * 4800UL / (load + 250UL));
}

long EFIControllerC::SystemOffCommand()
{
    // A ready-made frame sent without accessFrame, so there is no resynchronising and no look at
    // the answers. Its last byte follows the usual rule: 0x41 + 0x00 + 0x03 + 0x01 - 1 = 0x44.
    static const unsigned char FRAME[5] = {0x41, 0x00, 0x03, 0x01, 0x44};
    for (unsigned char byte : FRAME) {
        unsigned char in = 0;
        if (transferByte(byte, &in) != RC_OK) {
            return RC_LINK_TRANSFER;
        }
    }
    return RC_OK;
}

long EFIControllerC::GetEFIType(EFI_HW_TYPE* type)
{
    *type = 0;
    return RC_OK;
}

// out needs 17 bytes, 16 characters and the closing zero.
long EFIControllerC::getBoardNo(char* out)
{
    std::strcpy(out, BOARD_NUMBER);
    return RC_OK;
}

long EFIControllerC::getBoardRev(char* out)
{
    std::strcpy(out, "A");
    return RC_OK;
}

// Gives 0 together with RC_NA, so the caller must test the code before taking 0 for a measured
// value.
long EFIControllerC::GetBatteryVoltage(EFI_BAT_POS_TYPE, short* value)
{
    *value = 0;
    return RC_NA;
}

long EFIControllerC::GetBatteryCurrent(EFI_BAT_POS_TYPE, short* value)
{
    *value = 0;
    return RC_NA;
}

long EFIControllerC::GetBatteryTemperature(EFI_BAT_POS_TYPE, short* value)
{
    *value = 0;
    return RC_NA;
}

long EFIControllerC::GetPortPowerConfig(EFI_EXT_POWERPORT, bool* on)
{
    *on = false;
    return RC_OK;
}

long EFIControllerC::calcBatCap1WireInfo(EFI_BAT_POS_TYPE, unsigned char* capacity)
{
    *capacity = 100;
    return RC_OK;
}

long EFIControllerC::GetDeviceCode(EFI_DEVICES, EFI_MEMORY_DATA*)
{
    return RC_OK;
}

long EFIControllerC::GetDeviceSerialNo(EFI_DEVICES slot, unsigned long long* serial)
{
    EFI_MEMORY_DATA code{};
    const long rc = GetDeviceCode(slot, &code);
    unsigned long long value = 0;
    // Bytes 1 to 6 form the number with byte 1 lowest: 0x34 in byte 1 and 0x12 in byte 2 give
    // 0x1234. Bytes 0 and 7 are left out.
    for (int i = 6; i >= 1; --i) {
        value = value << 8 | code.bytes[i];
    }
    *serial = value;
    return rc;
}

// Runs the whole poll for one event. The system status bits are reported each time they are found
// set, while devices and batteries are reported only on a change.
void EFIControllerC::handleEfiEvent(unsigned short, unsigned long)
{
    unsigned char system = 0;
    if (GetSystemStatus(&system) != RC_OK) {
        return;
    }
    m_lastSystemStatus = system;
    if (system & 0x02) {
        std::printf("EFI -> No valid power source (0x%02X)\n", system);
        m_activeBatterySubject.notify(0, 0);
    }
    if (system & 0x04) {
        std::printf("EFI -> OFF-Key detected (0x%02X)\n", system);
        m_manualOffSubject.notify(0, 0);
    }
    if (system & 0x40) {
        std::printf("EFI -> Alarm occured (0x%02X)\n", system);
        m_rtcAlarmSubject.notify(0, 0);
    }
    unsigned char oneWire = 0;
    bool batteryBitsChanged = false;
    if (Get1WireStatus(&oneWire) == RC_OK && oneWire != m_last1WireStatus) {
        // Only slots whose bit differs are looked at: from 0x01 to 0x41 just slot 7 is reported.
        // Bits 0 to 2 belong to the batteries and are handled with them below.
        const unsigned char changed = oneWire ^ m_last1WireStatus;
        for (EFI_DEVICES slot = 4; slot <= 8; ++slot) {
            if ((changed >> (slot - 1)) & 1u) {
                ChangeOf1WireDevice(slot);
            }
        }
        batteryBitsChanged = changed & 0x07;
        m_last1WireStatus = oneWire;
    }
    EFI_BAT_POS_TYPE active = 0;
    EFI_BATTERY_CONDITION conditions[3];
    const EFI_BAT_TYPE previous = m_activeBattery;
    if (UpdateBatteryConditions(&active, conditions) != RC_OK) {
        return;
    }
    m_activeBattery = conditions[active].kind;
    if (m_activeBattery != previous || batteryBitsChanged) {
        unsigned long states = 0;
        // The order fixes the byte of each kind in states: kind 3 lowest, then 4, 1 and 2. A kind
        // this board does not have leaves its byte at 0. The states come from the cache that was
        // just refreshed.
        static const EFI_BAT_TYPE KINDS[4] = {3, 4, 1, 2};
        for (int i = 0; i < 4; ++i) {
            EFI_BATTERY_CONDITION c;
            if (GetBatteryCondition(KINDS[i], &c) == RC_OK) {
                states |= static_cast<unsigned long>(c.state) << (8 * i);
            }
        }
        m_activeBatterySubject.notify(m_activeBattery, states);
    }
}

// The board type has to be known before GetActiveBattery, which uses it to turn a position into a
// kind. The values read here are what the first event is compared with, so devices already
// connected are not reported as new.
void EFIControllerC::init(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::init(mode);
    if (!m_available) {
        return;
    }
    if (!m_variant) {
        GetEFIType(&m_boardType);
    }
    // A register that cannot be read yet keeps its default: the periodic
    // poll reads it again and reports the change.
    (void)GetSystemStatus(&m_lastSystemStatus);
    (void)Get1WireStatus(&m_last1WireStatus);
    (void)GetActiveBattery(&m_activeBattery);
}

void EFIControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    unsigned char major = 0, minor = 0;
    if (m_available && GetSWRevision(&major, &minor) == RC_OK) {
        std::printf("EFI Firmware V%01X.%01X\n", major, minor);
    }
}

// The delay comes before the container stops, so the task is still part of a running container
// meanwhile. The variant goes without it.
void EFIControllerC::stop(BSS::TSK::StopModeT mode)
{
    if (!m_variant) {
        BSS::TSK::TaskC::delay(1000);
    }
    SysComponentContainerC::stop(mode);
}

} // namespace BSS::HAL
