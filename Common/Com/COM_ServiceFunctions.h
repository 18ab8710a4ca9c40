#pragma once
// Instrument-level remote services: protocol settings, switching on and
// off, date and time, time zone, batteries, board and equipment numbers,
// debug log files, memory devices, language and configuration-set
// activation, production settings, loading of uploaded objects and memory
// and card tests. Each answers a 16-bit code that goes into the reply
// unchanged: 0 done, the low byte of a CPI::RCE code (2 invalid parameter,
// 3 invalid result, 5 not implemented, 26 failed, 27 not available, ...) or
// a code of its own.
#include <cstdint>

namespace COM {

struct DATIME {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

struct CSV_BATTERY_RECORD {
    int32_t battery = 0;
    int32_t state = 0;
    uint8_t level = 0;
    uint16_t value = 0;
};

struct CSV_BATTERY_STATUS {
    CSV_BATTERY_RECORD records[3];
};

// Sizes of texts the services fill.
constexpr unsigned SERVICE_TEXT_SIZE = 1024;

// Internal result codes to 16-bit codes: 0; CPI::RCE codes their low byte;
// file-transfer codes 0x3403001-0x3403005 13056-13060; anything else 1.
[[nodiscard]] unsigned short COM_ConvertRc(long result);
// 0; CPI::RCE codes their low byte; anything else 1.
[[nodiscard]] unsigned short COM_ConvertTestRc(long result);
// 0; CPI::RCE codes their low byte; loader codes by their table; anything
// else 1, reported.
[[nodiscard]] unsigned short LOD_RcToGRc(long result);

// How long a service waits for the application side's answer to an
// exchange request.
void COM_SetExchangeTimeout(long milliseconds);
long COM_GetExchangeTimeout();

unsigned short COM_NullProc();
unsigned short COM_GetSWVersion(short& release, short& version, short& subversion);
unsigned short COM_SetBinaryAvailable(unsigned short available);
unsigned short COM_GetBinaryAvailable(unsigned short& available);
unsigned short COM_SetRexaAccuracy(short digits);
unsigned short COM_GetRexaAccuracy(short& digits);
[[nodiscard]] unsigned short COM_SwitchOnRexa(int32_t mode);
[[nodiscard]] unsigned short COM_SwitchOffRexa(int32_t mode);

unsigned short CSV_GetDateTime(DATIME& time);
[[nodiscard]] unsigned short CSV_SetDateTime(const DATIME& time);
[[nodiscard]] unsigned short CSV_GetTimeZone(int32_t& zone);
[[nodiscard]] unsigned short CSV_SetTimeZone(int32_t zone);
[[nodiscard]] unsigned short CSV_GetActiveBattery(int32_t& battery);
[[nodiscard]] unsigned short CSV_GetBatteryStatus(CSV_BATTERY_STATUS& status);
// Texts: SERVICE_TEXT_SIZE bytes.
[[nodiscard]] unsigned short CSV_GetEquipmentNo(char* text);
[[nodiscard]] unsigned short CSV_SetEquipmentNo(const char* text);
unsigned short CSV_GetProcBoardNo(char* text);
[[nodiscard]] unsigned short CSV_GetEFIBoardNo(char* text);
[[nodiscard]] unsigned short CSV_SetEFIBoardNo(const char* text);
// `path` is a file in the debug log directory; 2 for any other.
[[nodiscard]] unsigned short CSV_AddLogFile(const char* name, const char* path);
unsigned short CSV_RemLogFile(const char* name);
unsigned short CSV_CleanupLog();
[[nodiscard]] unsigned short CSV_GetSpace(int32_t device, uint32_t& bytes);
[[nodiscard]] unsigned short CSV_GetFreeSpace(int32_t device, uint32_t& bytes);
[[nodiscard]] unsigned short CSV_FormatDevice(int32_t device);
[[nodiscard]] unsigned short CSV_ActivateSystemLanguage(const char* name);
[[nodiscard]] unsigned short CSV_ActivateConfigSet(const char* name);
unsigned short CSV_SetProductionFlag(unsigned short set);
[[nodiscard]] unsigned short CSV_SetProductionType(int32_t type);
[[nodiscard]] unsigned short CSV_ConfigFtp(int32_t onOff);
[[nodiscard]] unsigned short CSV_ConfigTelnet(int32_t onOff);
[[nodiscard]] unsigned short CSV_ConfigShell(short first, unsigned short second);
[[nodiscard]] unsigned short CSV_ConfigWdb(unsigned short first, unsigned short second, unsigned short third);

[[nodiscard]] unsigned short LOD_UploadObject(int32_t kind, const char* name);
unsigned short LOD_SetOverloading(int32_t onOff);

[[nodiscard]] unsigned short TST_TestCFCard(int32_t mode);
[[nodiscard]] unsigned short TST_CheckMemoryDevice(int32_t device, uint32_t size);

} // namespace COM
