/*
 * Carries out remote calls for protocol settings, clock, batteries, board numbers, logging, memory
 * devices, loading and tests. A call typically fetches its controller, treats a missing one as a
 * case of its own, does the work and returns a 16-bit protocol code. Long internal results pass
 * through one of three converters, which differ in the ranges they know. Protocol settings live in
 * the server's current request object, while the exchange timeout is a single atomic value shared
 * by activation and loading.
 */
#include "Com/COM_ServiceFunctions.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Com/COM_OrdexController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace COM {

namespace {

constexpr unsigned short CODE_FAILED = 26;
constexpr unsigned short CODE_NOT_AVAILABLE = 27;
constexpr unsigned short CODE_INVALID_PARAMETER = 2;
constexpr unsigned short CODE_INVALID_RESULT = 3;
constexpr unsigned short CODE_NOT_IMPLEMENTED = 5;
constexpr unsigned short CODE_OTHER = 1;
constexpr long DEFAULT_EXCHANGE_TIMEOUT_MS = 60000;
constexpr unsigned short SHUTDOWN_DELAY_S = 2;
constexpr unsigned char CF_CARD = 1;
constexpr int32_t NO_TIME_ZONE = 16;

std::atomic<long> g_exchangeTimeout{DEFAULT_EXCHANGE_TIMEOUT_MS};

// Bits 20 to 30 must equal 0x20, which holds for 0x2000000 to 0x20FFFFF. The converters then keep
// the low byte: 0x200001A becomes 26.
bool isRceCode(long result)
{
    return ((static_cast<unsigned long>(result) >> 20) & 0x7FF) == 0x20;
}

BSS::HAL::HardwareControllerC* hardware()
{
    return OrdexControllerC::getCommonHwController();
}

// A memory device number of a request, or false.
bool memoryDevice(int32_t device, BSS::HAL::MemDeviceType& type)
{
    // The range is tested on the plain integer, so a number outside it is not cast to the
    // enumeration.
    if (device < BSS::HAL::MEM_INTERNAL || device > BSS::HAL::MEM_FLASH) {
        return false;
    }
    type = static_cast<BSS::HAL::MemDeviceType>(device);
    return true;
}

// Two results count: whether the request was carried through, and the result that came back in
// `info`. Either failing gives 26, so the caller cannot tell them apart.
unsigned short exchangeActivate(unsigned char request, const char* name)
{
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    if (exchange == nullptr || name == nullptr) {
        return CODE_FAILED;
    }
    CSC::AXC::ExchangeActivateInformationC info;
    info.setRequest(request, name);
    if (exchange->requestActivate(info, COM_GetExchangeTimeout()) != CPI::RC_OK || info.getResult() != 0) {
        return CODE_FAILED;
    }
    return 0;
}

struct LoaderCodeRangeT {
    long first;
    long last;
    unsigned short code;
};

// Each range maps onto consecutive codes by its offset: 0x3200003 is one past the first entry of
// its range and gives 12803. The ranges do not overlap, so their order does not matter.
const LoaderCodeRangeT LOADER_CODES[] = {
    {0x3105001, 0x310500D, 12816}, {0x3200002, 0x3200005, 12802}, {0x3200006, 0x3200006, 12810},
    {0x3200007, 0x320000A, 12806}, {0x3201002, 0x3201013, 12830},
};

// Battery numbers of the power board (1 to 4) as the protocol counts them
// (0 to 3); the third record also reports 0 as 4.
bool batteryNumber(unsigned record, uint32_t number, int32_t& out)
{
    if (number >= 1 && number <= 4) {
        out = static_cast<int32_t>(number - 1);
        return true;
    }
    if (record == 2 && number == 0) {
        out = 4;
        return true;
    }
    return false;
}

} // namespace

// Results outside the two known ranges collapse to 1, so the original value is lost to the client.
unsigned short COM_ConvertRc(long result)
{
    if (result == 0) {
        return 0;
    }
    if (isRceCode(result)) {
        return static_cast<unsigned short>(result & 0xFF);
    }
    // Five results map one to one: 0x3403003 gives 13056 + 2 = 13058.
    if (result >= 0x3403001 && result <= 0x3403005) {
        return static_cast<unsigned short>(13056 + (result - 0x3403001));
    }
    return CODE_OTHER;
}

// Unlike COM_ConvertRc, this has no range starting at 13056; such results become 1 here.
unsigned short COM_ConvertTestRc(long result)
{
    if (result == 0) {
        return 0;
    }
    return isRceCode(result) ? static_cast<unsigned short>(result & 0xFF) : CODE_OTHER;
}

// A result that no range covers is printed before it becomes 1, since the code alone no longer
// shows what happened.
unsigned short LOD_RcToGRc(long result)
{
    if (result == 0) {
        return 0;
    }
    if (isRceCode(result)) {
        return static_cast<unsigned short>(result & 0xFF);
    }
    for (const LoaderCodeRangeT& range : LOADER_CODES) {
        if (result >= range.first && result <= range.last) {
            return static_cast<unsigned short>(range.code + (result - range.first));
        }
    }
    std::printf("LOD_RcToGRc: Can not convert %lx\n", static_cast<unsigned long>(result));
    return CODE_OTHER;
}

// Takes effect with the next exchange request; one already running was given the earlier value.
void COM_SetExchangeTimeout(long milliseconds)
{
    g_exchangeTimeout = milliseconds;
}

long COM_GetExchangeTimeout()
{
    return g_exchangeTimeout;
}

unsigned short COM_NullProc()
{
    return 0;
}

unsigned short COM_GetSWVersion(short& release, short& version, short& subversion)
{
    release = 1;
    version = 0;
    subversion = 0;
    return 0;
}

// The setting outlasts this request, because resetRequest leaves it alone and only resetAll
// restores it. Without a server nothing is stored, yet the call still succeeds.
unsigned short COM_SetBinaryAvailable(unsigned short available)
{
    if (OrdexControllerC* server = OrdexControllerC::getCommonOrdexController()) {
        server->currentRequest().binaryAvailable = available != 0;
    }
    return 0;
}

// A missing server reads as not available, not as an error.
unsigned short COM_GetBinaryAvailable(unsigned short& available)
{
    OrdexControllerC* server = OrdexControllerC::getCommonOrdexController();
    available = server != nullptr && server->currentRequest().binaryAvailable ? 1 : 0;
    return 0;
}

unsigned short COM_SetRexaAccuracy(short digits)
{
    if (OrdexControllerC* server = OrdexControllerC::getCommonOrdexController()) {
        server->currentRequest().accuracy = digits;
    }
    return 0;
}

// Without a server the default of 15 digits is reported.
unsigned short COM_GetRexaAccuracy(short& digits)
{
    OrdexControllerC* server = OrdexControllerC::getCommonOrdexController();
    digits = server != nullptr ? server->currentRequest().accuracy : RpcRequestC::DEFAULT_ACCURACY;
    return 0;
}

// Mode 1 has nothing to do, since a system that answers this call is already on.
unsigned short COM_SwitchOnRexa(int32_t mode)
{
    switch (mode) {
    case 1:
        return 0;
    case 0:
        return CODE_NOT_IMPLEMENTED;
    default:
        return CODE_INVALID_PARAMETER;
    }
}

// Mode 0 asks for a shutdown with a delay of 2 seconds and returns at once; the answer is 0 even
// without a hardware controller to ask.
unsigned short COM_SwitchOffRexa(int32_t mode)
{
    switch (mode) {
    case 0:
        std::printf("Stop system by Ordex ...\n");
        if (hardware() != nullptr) {
            hardware()->requestShutdown(SHUTDOWN_DELAY_S);
        }
        return 0;
    case 1:
        return CODE_NOT_IMPLEMENTED;
    default:
        return CODE_INVALID_PARAMETER;
    }
}

unsigned short CSV_GetDateTime(DATIME& time)
{
    BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    now.toTimeBase(BSS::TIM::TB_LOCAL);
    time = DATIME{now.year, now.month, now.day, now.hour, now.minute, now.second};
    return 0;
}

// Starts from the current time so that members DATIME does not carry are filled, then overwrites
// the rest. setTimeBase only labels the fields as local time; toTimeBase does the conversion to
// GPS time and must come after it, before the clock is set.
unsigned short CSV_SetDateTime(const DATIME& time)
{
    BSS::TIM::YmdhmsC value = BSS::TIM::YmdhmsC::getCurrentTime();
    value.year = time.year;
    value.month = time.month;
    value.day = time.day;
    value.hour = time.hour;
    value.minute = time.minute;
    value.second = time.second;
    value.hundredths = 0;
    value.setTimeBase(BSS::TIM::TB_LOCAL);
    if (!value.toTimeBase(BSS::TIM::TB_GPS) || value.makeToCurrentTime() != CPI::RC_OK) {
        return CODE_FAILED;
    }
    return 0;
}

// On failure `zone` is set to 16 so that it still holds a defined value.
unsigned short CSV_GetTimeZone(int32_t& zone)
{
    CCF::TimeConfigC config;
    if (config.get() != CPI::RC_OK) {
        zone = NO_TIME_ZONE;
        return CODE_FAILED;
    }
    zone = config.getTimeZone();
    return 0;
}

unsigned short CSV_SetTimeZone(int32_t zone)
{
    CCF::TimeConfigC config;
    // The range is tested before the cast, as 65536 would otherwise turn into zone 0. get() loads
    // the present settings first, so activating them changes just the zone.
    if (zone < 0 || zone > 0xFFFF || config.get() != CPI::RC_OK) {
        return CODE_FAILED;
    }
    config.setTimeZone(static_cast<uint16_t>(zone));
    return config.activate(true) == CPI::RC_OK ? 0 : CODE_FAILED;
}

// The controller counts batteries from 1 and the protocol from 0, so 3 is reported as 2. A kind
// outside 1 to 4 is a failure and leaves `battery` at 0.
unsigned short CSV_GetActiveBattery(int32_t& battery)
{
    battery = 0;
    BSS::HAL::EFI_BAT_TYPE kind = 0;
    if (hardware() == nullptr || hardware()->getEFIController()->GetActiveBattery(&kind) != CPI::RC_OK || kind < 1 ||
        kind > 4) {
        return CODE_FAILED;
    }
    battery = kind - 1;
    return 0;
}

unsigned short CSV_GetBatteryStatus(CSV_BATTERY_STATUS& status)
{
    status = CSV_BATTERY_STATUS{};
    BSS::HAL::EFI_BAT_POS_TYPE active = 0;
    BSS::HAL::EFI_BATTERY_CONDITION conditions[3];
    if (hardware() == nullptr ||
        hardware()->getEFIController()->GetBatteryConditions(&active, conditions) != CPI::RC_OK) {
        return CODE_FAILED;
    }
    // Records are collected in a local copy. If one battery number is invalid, the caller keeps
    // the cleared status instead of a half-filled one.
    CSV_BATTERY_STATUS read;
    for (unsigned k = 0; k < 3; ++k) {
        CSV_BATTERY_RECORD& record = read.records[k];
        if (!batteryNumber(k, conditions[k].kind, record.battery)) {
            return CODE_FAILED;
        }
        // The member names do not match across the two structures: `state` is taken from `second`,
        // and `level` from `state`.
        record.state = conditions[k].second;
        record.level = conditions[k].state;
        record.value = conditions[k].capacityLevel;
    }
    status = read;
    return 0;
}

// The text is cleared again on failure because the controller may have written part of it. `text`
// must not be null, as it is written before any check.
unsigned short CSV_GetEquipmentNo(char* text)
{
    text[0] = '\0';
    if (hardware() == nullptr || hardware()->getNvRamController()->getEquipmentNo(text) != CPI::RC_OK) {
        text[0] = '\0';
        return CODE_FAILED;
    }
    return 0;
}

unsigned short CSV_SetEquipmentNo(const char* text)
{
    if (hardware() == nullptr || text == nullptr) {
        return CODE_FAILED;
    }
    hardware()->getNvRamController()->setEquipmentNo(text);
    return 0;
}

// A missing hardware controller gives an empty text and success here, unlike CSV_GetEquipmentNo,
// which reports 26.
unsigned short CSV_GetProcBoardNo(char* text)
{
    text[0] = '\0';
    if (hardware() != nullptr) {
        hardware()->getFlashController()->getProcBoardNo(text);
    }
    return 0;
}

// Failure is reported as 27, not as the 26 used when setting the number.
unsigned short CSV_GetEFIBoardNo(char* text)
{
    text[0] = '\0';
    if (hardware() == nullptr || hardware()->getEFIController()->getBoardNo(text) != CPI::RC_OK) {
        text[0] = '\0';
        return CODE_NOT_AVAILABLE;
    }
    return 0;
}

unsigned short CSV_SetEFIBoardNo(const char* text)
{
    if (hardware() == nullptr || text == nullptr || hardware()->getEFIController()->setBoardNo(text) != CPI::RC_OK) {
        return CODE_FAILED;
    }
    return 0;
}

// `name` is the label the log manager knows the file by, and `path` is the file inside the log
// directory. A bad label or path gives 2, but a directory walk that fails is not reported: the
// call still returns 0.
unsigned short CSV_AddLogFile(const char* name, const char* path)
{
    // A client names a file of the debug log directory, nothing else; it is
    // opened through the confined walk, so a link put in its way after the
    // check does not take the client's text off the drive.
    const std::string directory = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "dbg/log/";
    std::string confined;
    if (name == nullptr || name[0] == '\0' || !CDT::FIL::PathMapC::confineName(directory, path, confined)) {
        return CODE_INVALID_PARAMETER;
    }
    CDT::FIL::ConfinedDirC file;
    if (file.open(confined.c_str(), CDT::FIL::ConfinedDirC::LastT::FOLLOW)) {
        // There is no O_TRUNC, and O_APPEND sends writes to the end, so text already in the file
        // is kept.
        BSS::DBG::DbgLogMgrC::addOpenFile(name, confined.c_str(),
                                          file.openEntry(O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    }
    return 0;
}

unsigned short CSV_RemLogFile(const char* name)
{
    BSS::DBG::DbgLogMgrC::removeFile(name);
    return 0;
}

unsigned short CSV_CleanupLog()
{
    BSS::DBG::DbgLogMgrC::cleanup();
    return 0;
}

// A missing hardware controller gives the same code 2 as a bad device number. `bytes` is filled in
// even when the controller reports an error, so the code has to be looked at first.
unsigned short CSV_GetSpace(int32_t device, uint32_t& bytes)
{
    bytes = 0;
    BSS::HAL::MemDeviceType type{};
    if (!memoryDevice(device, type) || hardware() == nullptr) {
        return CODE_INVALID_PARAMETER;
    }
    unsigned long space = 0;
    const long result = hardware()->getMemDeviceController()->getSpace(type, &space);
    bytes = static_cast<uint32_t>(space);
    return COM_ConvertRc(result);
}

unsigned short CSV_GetFreeSpace(int32_t device, uint32_t& bytes)
{
    bytes = 0;
    BSS::HAL::MemDeviceType type{};
    if (!memoryDevice(device, type) || hardware() == nullptr) {
        return CODE_INVALID_PARAMETER;
    }
    unsigned long space = 0;
    const long result = hardware()->getMemDeviceController()->getFreeSpace(type, &space);
    bytes = static_cast<uint32_t>(space);
    return COM_ConvertRc(result);
}

unsigned short CSV_FormatDevice(int32_t device)
{
    BSS::HAL::MemDeviceType type{};
    CDT::DatControllerC* data = OrdexControllerC::getDatController();
    if (!memoryDevice(device, type) || hardware() == nullptr || data == nullptr) {
        return CODE_INVALID_PARAMETER;
    }
    BSS::HAL::MemDeviceControllerC* devices = hardware()->getMemDeviceController();
    // Access is claimed for the whole format and released whatever the result. A return added
    // between the two calls would leave the device claimed.
    devices->claimDeviceAccess(type);
    const long result = data->getFormatDevice()->formatDevice(static_cast<CDT::DeviceType>(type), true, false);
    devices->releaseDeviceAccess(type);
    return COM_ConvertRc(result);
}

unsigned short CSV_ActivateSystemLanguage(const char* name)
{
    return exchangeActivate(0, name);
}

// Goes through the server itself and not through the exchange controller, so the exchange timeout
// plays no part in this call.
unsigned short CSV_ActivateConfigSet(const char* name)
{
    OrdexControllerC* server = OrdexControllerC::getCommonOrdexController();
    if (server == nullptr) {
        return CODE_FAILED;
    }
    return COM_ConvertRc(server->activateUserConfigSet(name));
}

unsigned short CSV_SetProductionFlag(unsigned short set)
{
    if (hardware() != nullptr) {
        hardware()->getNvRamController()->setProductionFlag(set != 0);
    }
    return 0;
}

// The type can be changed only while no serial number is set: a non-zero one that reads
// successfully gives 26.
unsigned short CSV_SetProductionType(int32_t type)
{
    if (hardware() == nullptr) {
        return CODE_FAILED;
    }
    BSS::HAL::CommonNvRamControllerC* nvram = hardware()->getNvRamController();
    unsigned long serial = 0;
    if (nvram->getSerialNo(&serial) == CPI::RC_OK && serial != 0) {
        return CODE_FAILED;
    }
    unsigned short sensorType = 0;
    // Protocol types map to sensor types in three blocks: 0 stays 0, 1 and 2 become 10 and 11, and
    // 3 to 16 become 50 to 63. Other values give 27 and nothing is written.
    if (type == 0) {
        sensorType = 0;
    } else if (type == 1 || type == 2) {
        sensorType = static_cast<unsigned short>(9 + type);
    } else if (type >= 3 && type <= 16) {
        sensorType = static_cast<unsigned short>(47 + type);
    } else {
        return CODE_NOT_AVAILABLE;
    }
    return COM_ConvertRc(nvram->setSensorType(sensorType));
}

// Answers 5 without looking at its argument, as do the three configuration calls below.
unsigned short CSV_ConfigFtp(int32_t)
{
    return CODE_NOT_IMPLEMENTED;
}

unsigned short CSV_ConfigTelnet(int32_t)
{
    return CODE_NOT_IMPLEMENTED;
}

unsigned short CSV_ConfigShell(short, unsigned short)
{
    return CODE_NOT_IMPLEMENTED;
}

unsigned short CSV_ConfigWdb(unsigned short, unsigned short, unsigned short)
{
    return CODE_NOT_IMPLEMENTED;
}

// `kind` picks both the directory and the loader: 0 and 1 share a directory and start an upload, 2
// goes to the application loader and 3 to the exchange controller. The name is confined to that
// directory before any of them sees it.
unsigned short LOD_UploadObject(int32_t kind, const char* name)
{
    static const unsigned char DIRECTORY_KINDS[] = {118, 118, 119, 121};
    // Must come before the table lookup below, which `kind` indexes directly.
    if (kind < 0 || kind > 3) {
        return CODE_INVALID_PARAMETER;
    }
    char directory[CDT::FIL::PathMapC::PATH_CAPACITY];
    if (!CDT::FIL::PathMapC::getPath(CF_CARD, DIRECTORY_KINDS[kind], directory)) {
        return CODE_INVALID_RESULT;
    }
    std::string path;
    if (!CDT::FIL::PathMapC::confineName(directory, name, path)) {
        return CODE_INVALID_PARAMETER;
    }
    LOD::CommonLoaderC* loader = CMN::CommonSystemAccessorC::getCommonLoader();
    if (kind <= 1) {
        // A missing loader is treated as RC_FATAL and converted like a result of its own.
        return LOD_RcToGRc(loader != nullptr ? loader->startUpload(path.c_str()) : CPI::RC_FATAL);
    }
    if (kind == 2) {
        return LOD_RcToGRc(loader != nullptr ? loader->getAppLoadManager()->loadApp(path.c_str()) : CPI::RC_FATAL);
    }
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    if (exchange == nullptr) {
        return LOD_RcToGRc(CPI::RC_FATAL);
    }
    CSC::AXC::ExchangeLoadInformationC info;
    info.setRequest(0, path.c_str());
    const long result = exchange->requestLoad(info, COM_GetExchangeTimeout());
    // The exchange's own failure comes first; the result in `info` counts only once the request
    // went through.
    return LOD_RcToGRc(result != CPI::RC_OK ? result : info.getResult());
}

// Only 1 enables overloading; every other value disables it and none is refused. Without a loader
// the call does nothing and returns 0.
unsigned short LOD_SetOverloading(int32_t onOff)
{
    if (LOD::CommonLoaderC* loader = CMN::CommonSystemAccessorC::getCommonLoader()) {
        if (onOff == 1) {
            loader->enableOverloading();
        } else {
            loader->disableOverloading();
        }
    }
    return 0;
}

// The mode is limited to 0 to 5 before it is cast. Without a test object, RC_NA is converted like
// a test result.
unsigned short TST_TestCFCard(int32_t mode)
{
    if (mode < 0 || mode > 5) {
        return CODE_INVALID_PARAMETER;
    }
    BSS::HAL::CommonTestC* tests = OrdexControllerC::getCommonTests();
    return COM_ConvertTestRc(tests != nullptr ? tests->testCFCard(static_cast<BSS::HAL::CFCARD_TESTMODE>(mode))
                                              : CPI::RC_NA);
}

// The size is passed on unchecked. A failed test and a missing test object both give 26, with no
// detail of the cause.
unsigned short TST_CheckMemoryDevice(int32_t device, uint32_t size)
{
    BSS::HAL::MemDeviceType type{};
    if (!memoryDevice(device, type)) {
        return CODE_INVALID_PARAMETER;
    }
    BSS::HAL::CommonTestC* tests = OrdexControllerC::getCommonTests();
    return tests != nullptr && tests->checkMemoryDevice(type, size) == CPI::RC_OK ? 0 : CODE_FAILED;
}

} // namespace COM
