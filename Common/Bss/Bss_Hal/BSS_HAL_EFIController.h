/*
 * Declares the controller through which callers ask about batteries, the power-up mode, attached
 * devices and board memory. Single registers are read by readRegister, a one-byte form of
 * GetFrame, and PutFrame is its counterpart for writing. Most answers come back through pointers,
 * with a long result code to check before an output is used. Operations whose body here is just a
 * return of 0 have no effect, so no getter can reflect them. The object also holds a task, four
 * subjects for observers, two mutexes and a cached set of battery conditions.
 */
#pragma once
// The power and keyboard board, reached as numbered registers over a byte
// link. This system has no board: register access fails with RC_NOTOK,
// battery data stay empty and a few operations answer fixed values.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandGenerator.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <cstdint>
#include <cstdio>

namespace LOD::LGE {
// Only a reference to this type is used below, so the forward declaration is enough and its header
// need not be included.
struct CommonPhyHdrT;
}

namespace BSS::HAL {

using EFI_BAT_POS_TYPE = uint8_t;     // 0, 1 or 2
using EFI_BAT_TYPE = uint8_t;         // 1 to 4, 0 none
using EFI_DEVICES = uint8_t;          // slot 1 to 8
using EFI_SPECIFIC_DEVICE_TYPE = uint16_t;
using EFI_POWER_UP_MODE = uint8_t;    // 0 to 3
using EFI_EXT_POWERPORT = uint8_t;
using EFI_WAKE_UP_DEVICES = uint8_t;
using EFI_HW_TYPE = uint8_t;

// The defaults describe a position without a battery: kind 0 is none and present is 0. A freshly
// made object can therefore be read even if nothing has filled it.
struct EFI_BATTERY_CONDITION {
    EFI_BAT_TYPE kind = 0;
    uint8_t state = 0;
    uint16_t capacityLevel = 0; // percent
    uint8_t reserved1 = 0;
    uint8_t present = 0;
    uint8_t second = 0;
    uint8_t reserved2 = 0;
};
// Slots count from 1 to 8 but the array from 0 to 7, so a slot number used directly as an index
// would run past the end at slot 8. There are no initial values either: a local object is
// indeterminate until filled, unless it is written with {}.
struct EFI_DEVICE_TYPE {
    EFI_SPECIFIC_DEVICE_TYPE ids[8];
};
struct EFI_ADC_TYPE {
    uint8_t values[8];
};
// The memory calls take this whole block of eight bytes and no length, so changing a single byte
// means supplying the other seven as well.
struct EFI_MEMORY_DATA {
    uint8_t bytes[8];
};

class EFIControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr long RC_LINK_TRANSFER = 0x300000e;
    static constexpr long RC_LINK_CHECK = 0x300000f;
    static constexpr long RC_LINK_SYNC = 0x3000010;
    // The numbers leave room for entries of several bytes: eight one-byte ADC values take 10 to 17
    // and eight two-byte device ids take 18 to 33, so memory control begins at 34. A new register
    // must not be put inside such a range.
    static constexpr unsigned char REG_COMMAND = 0, REG_SPI_ERRORS = 2, REG_REVISION = 3, REG_SYSTEM_STATUS = 4,
                                   REG_EXT12V = 5, REG_EXT_STATUS1 = 6, REG_EXT_STATUS2 = 7, REG_1WIRE_STATUS = 8,
                                   REG_BATTERY_STATUS = 9, REG_ADC = 10, REG_DEVICE_IDS = 18, REG_MEMORY_CONTROL = 34,
                                   REG_MEMORY_DATA = 38, REG_SCRATCH = 45, REG_MIN_INT_BAT = 46,
                                   REG_MIN_EXT_BAT = 47;

    EFIControllerC();
    ~EFIControllerC() override;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    void init(BSS::TSK::StartModeT mode) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    bool EFIAvailable() const { return m_available; }
    // The buffer must have room for length bytes; nothing here checks it. The length is an
    // unsigned char, so 255 is the largest and 256 would arrive as 0.
    [[nodiscard]] long GetFrame(unsigned char length, unsigned char address, unsigned char* buffer);
    [[nodiscard]] long PutFrame(unsigned char length, unsigned char address, const unsigned char* data);

    [[nodiscard]] long GetSPIErrorCounter(unsigned char* count);
    [[nodiscard]] long GetSWRevision(unsigned char* major, unsigned char* minor);
    [[nodiscard]] long GetSystemStatus(unsigned char* status);
    [[nodiscard]] long GetExternal12V_Status(bool* flag0, bool* flag1, bool* flag2);
    [[nodiscard]] long GetExternalStatus1(unsigned char* status);
    // The four outputs run from the high bit to the low one. All have the same type, so arguments
    // in the wrong order still compile.
    [[nodiscard]] long GetWakeupStatus(bool* bit3, bool* bit2, bool* bit1, bool* bit0);
    [[nodiscard]] long Get1WireStatus(unsigned char* status);
    [[nodiscard]] long GetBatteryStatus(bool* bit7, unsigned char* bits56, unsigned char* active, unsigned char* bits02);
    [[nodiscard]] long GetADCValues(EFI_ADC_TYPE* values);
    [[nodiscard]] long GetDeviceID(EFI_DEVICES slot, EFI_SPECIFIC_DEVICE_TYPE* id);
    [[nodiscard]] long GetDeviceIDs(EFI_DEVICE_TYPE* ids);
    [[nodiscard]] long GetScretchRegVal(unsigned char* value);
    [[nodiscard]] long SetScretchRegVal(unsigned char value);
    [[nodiscard]] long SetBatteryStatus(unsigned char a, unsigned char b, unsigned char c);

    [[nodiscard]] long GetPowerUpMode(EFI_POWER_UP_MODE* mode);
    [[nodiscard]] long GetActiveBattery(EFI_BAT_TYPE* kind);
    // Kinds run from 1 to 4 but positions only from 0 to 2, so at most three kinds can be reached
    // through this call. The reverse lookup returns a result code and its position counts only on
    // success.
    EFI_BAT_TYPE positionToKind(EFI_BAT_POS_TYPE position) const;
    [[nodiscard]] long kindToPosition(EFI_BAT_TYPE kind, EFI_BAT_POS_TYPE* position) const;
    // An array parameter is just a pointer in C++, so the 3 is not enforced: the caller must
    // supply three entries, one for each position.
    [[nodiscard]] long GetBatteryConditions(EFI_BAT_POS_TYPE* active, EFI_BATTERY_CONDITION conditions[3]);
    [[nodiscard]] long GetBatteryCondition(EFI_BAT_TYPE kind, EFI_BATTERY_CONDITION* condition);
    [[nodiscard]] long UpdateBatteryConditions(EFI_BAT_POS_TYPE* active, EFI_BATTERY_CONDITION conditions[3]);
    [[nodiscard]] long GetBatteryTemperatureLimits(short* lowest, short* highest);
    [[nodiscard]] long Get1WireMemoryData(unsigned short address, EFI_MEMORY_DATA* data);
    [[nodiscard]] long GetEEPRomMemoryData(unsigned short address, EFI_MEMORY_DATA* data);
    [[nodiscard]] long SetEEPRomMemoryData(unsigned short address, const EFI_MEMORY_DATA* data);
    bool isTestboxConnected();
    bool isAssemblyTestboxConnected();
    bool isServiceTestboxConnected();
    void ChangeOf1WireDevice(EFI_DEVICES slot);
    unsigned char calcIntBatCapWithVoltageCorvo(unsigned short mV);
    unsigned char calcExtBatCapWithVoltageCorvo(unsigned short mV);
    static unsigned short calcIntBatRemTimeWithout1WireInfo(unsigned char capacity, unsigned short load);
    static unsigned short calcExtBatRemTimeWithout1WireInfo(unsigned char capacity, unsigned short load);
    void SetPowerFailureRecovery(bool on) { m_powerFailureRecovery = on; }
    // Answers the opposite of the stored flag. The flag starts as true, so this is false at first
    // and turns true after SetPowerFailureRecovery(false).
    bool ExtendedPowerFailureRecovery() const { return !m_powerFailureRecovery; }
    [[nodiscard]] static long SystemOffCommand();

    // Fixed answers of this system.
    long GetEFIType(EFI_HW_TYPE* type);
    long getBoardNo(char* out);
    long getBoardRev(char* out);
    [[nodiscard]] long GetBatteryVoltage(EFI_BAT_POS_TYPE position, short* value);
    [[nodiscard]] long GetBatteryCurrent(EFI_BAT_POS_TYPE position, short* value);
    [[nodiscard]] long GetBatteryTemperature(EFI_BAT_POS_TYPE position, short* value);
    long GetPortPowerConfig(EFI_EXT_POWERPORT port, bool* on);
    // Returns 0 without writing the six outputs, so the caller must give its variables a value
    // first and must not read 0 as a sign that they were filled.
    long GetConnectedAndPossibleToSwitchBattery(bool*, bool*, bool*, bool*, bool*, bool*) { return 0; }
    long calcBatCap1WireInfo(EFI_BAT_POS_TYPE position, unsigned char* capacity);
    // The arguments are ignored: a capacity of 0 gives 180 just as 100 does.
    unsigned short calcBatRemTime1WireInfo(unsigned char, EFI_BAT_TYPE) { return 180; }
    [[nodiscard]] long GetDeviceCode(EFI_DEVICES slot, EFI_MEMORY_DATA* code);
    [[nodiscard]] long GetDeviceSerialNo(EFI_DEVICES slot, unsigned long long* serial);
    // This and the one-line setters below drop their arguments and still report 0, so success does
    // not mean that a value was kept.
    long SetPortPowerConfig(EFI_EXT_POWERPORT, bool) { return 0; }
    long SetWakeupConfig(EFI_WAKE_UP_DEVICES, bool) { return 0; }
    long SetMinVoltageLevel(unsigned char) { return 0; }
    long SetMinVoltageLevelExtBat(unsigned char) { return 0; }
    long SetPreferentialBattery(EFI_BAT_TYPE) { return 0; }
    long setBoardNo(const char*) { return 0; }
    long setBoardRev(const char*) { return 0; }
    long ClearColdStart() { return 0; }
    long ClearPowerFail() { return 0; }
    long ClearSPIErrorCounter() { return 0; }
    long HostCallAcknowledge() { return 0; }
    long ClearManualOff() { return 0; }
    long ClearRTCAlarmFlag() { return 0; }
    long EfiProgram() { return 0; }
    long SetAutoOn(bool) { return 0; }
    long SetNewEfiSW() { return 0; }
    long SetRemainOff(bool) { return 0; }
    // The file is neither read nor closed here; it stays the caller's to close.
    long startLoader(FILE*, const LOD::LGE::CommonPhyHdrT&) { return 0; }
    void checkEFIAvailability() {}

    // These getters hand out addresses of members: the pointers are valid only while the
    // controller lives and must not be deleted.
    BSS::TSK::SubjectC* getActiveBatterySubject() { return &m_activeBatterySubject; }
    BSS::TSK::SubjectC* get1WireDeviceSubject() { return &m_1WireSubject; }
    BSS::TSK::SubjectC* getRTCAlarmSubject() { return &m_rtcAlarmSubject; }
    BSS::TSK::SubjectC* getManualOffSubject() { return &m_manualOffSubject; }
    BSS::TSK::CommandTaskC* getTask() { return &m_task; }

    // Posted when the board signals an event; runs on the power-board task.
    void handleEfiEvent(unsigned short event, unsigned long param);

    // One byte over the board link: sends `out`, receives `*in` at the same
    // time. This system has no link: it succeeds without data.
    static long transferByte(unsigned char out, unsigned char* in);

private:
    // The kinds use only the top two bits. The highest register named above, 47 or 0x2F, fits in
    // the six bits below, so kind and address do not overlap: 0x40 | 45 is 0x6D. An address above
    // 63 would run into the kind.
    enum FrameKindT : unsigned char { FRAME_SYNC = 0x80, FRAME_WRITE = 0x40, FRAME_READ = 0x00 };
    [[nodiscard]] long exchangeFrame(FrameKindT kind, unsigned char length, unsigned char address, const unsigned char* out,
                       unsigned char* in);
    [[nodiscard]] long accessFrame(FrameKindT kind, unsigned char length, unsigned char address, const unsigned char* out,
                     unsigned char* in);
    // Passes on the code of GetFrame unchanged; the value counts only if that code is a success.
    [[nodiscard]] long readRegister(unsigned char address, unsigned char* value) { return GetFrame(1, address, value); }
    [[nodiscard]] long waitMemoryIdle(unsigned char* control);
    [[nodiscard]] long readMemory(unsigned char command, unsigned short address, EFI_MEMORY_DATA* data, bool checkError);
    bool deviceTypeIs(EFI_DEVICES slot, unsigned char a, unsigned char b);

    // Members are built in this order and destroyed in reverse, so the task exists before the
    // subjects, the generator and the mutexes and goes after them. Moving it changes that.
    BSS::TSK::CommandTaskC m_task;
    BSS::TSK::SubjectC m_activeBatterySubject;
    BSS::TSK::SubjectC m_1WireSubject;
    BSS::TSK::SubjectC m_rtcAlarmSubject;
    // Starts false, and checkEFIAvailability has an empty body, so calling that does not change
    // it.
    bool m_available = false;
    bool m_variant = false;
    EFI_HW_TYPE m_boardType = 0;
    unsigned char m_lastSystemStatus = 0;
    unsigned char m_last1WireStatus = 0;
    EFI_BAT_TYPE m_activeBattery = 0;
    bool m_powerFailureRecovery = true;
    BSS::TSK::CommandGeneratorC m_eventGenerator;
    BSS::TSK::MutexC m_linkMutex;
    BSS::TSK::SubjectC m_manualOffSubject;
    BSS::TSK::MutexC m_batteryMutex;
    // Needed as a separate flag because the initial cache looks like real data: active position 0
    // is a valid position.
    bool m_cacheValid = false;
    EFI_BAT_POS_TYPE m_cacheActive = 0;
    EFI_BATTERY_CONDITION m_cache[3];
};

// The simulated board has no registers, so it cannot tell why it powered
// up: a simulation (the host, a test) gives the reason GetPowerUpMode
// answers from now on; a negative value takes it back.
void setPowerUpModeForSimulation(int mode);

} // namespace BSS::HAL
