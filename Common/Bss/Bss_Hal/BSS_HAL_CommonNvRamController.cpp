/*
 * Keeps device settings in one memory image made of three blocks and copies the image to a file
 * after each change. initNvRam has to run first: it loads the image, resets or restores damaged
 * blocks, converts an old layout and hands the stored leap seconds to the GPS code. After that the
 * getters and setters work on fields at fixed offsets under one mutex, and fail or do nothing
 * while there is no image. Several fields count only while their validity bit is set. stop still
 * needs the image, so it comes before cleanup.
 */
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"

#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>

namespace BSS::HAL {

using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

// Production block, fixed part.
constexpr unsigned short P_BUILD_DATE = 0;
// One bit for each field numbered by the V_ constants below; the getter of such a field returns
// RC_NA while its bit is clear, whatever the field holds.
constexpr unsigned short P_VALIDITY = 12;
constexpr unsigned short P_FLAGS = 16;
constexpr unsigned short P_EQUIPMENT = 20;
// Room for 18 characters and the closing zero: the field takes bytes 20 to 38, which keeps it
// clear of the serial number at 40.
constexpr unsigned short P_EQUIPMENT_SIZE = 19;
constexpr unsigned short P_SERIAL = 40;
constexpr unsigned short P_SENSOR_TYPE = 44;
constexpr unsigned short P_VERSION = 48;
constexpr unsigned short P_RELEASE = 52;
constexpr unsigned short P_BUILD = 56;
enum : unsigned { V_EQUIPMENT = 0, V_SERIAL = 1, V_SENSOR_TYPE = 2, V_VERSION = 3, V_RELEASE = 4, V_BUILD = 5 };

// Miscellaneous block, fixed part.
constexpr unsigned short M_STATE = 0;
constexpr unsigned short M_VALIDITY = 4;
constexpr unsigned short M_LEAP_SECONDS = 8;
// Three doubles of 8 bytes fill bytes 16 to 39, up to the end of the 40-byte fixed part.
constexpr unsigned short M_COORDS = 16;
enum : unsigned { S_RUNNING = 0, S_DEV_SYMBOLS = 1 };
enum : unsigned { MV_LEAP_SECONDS = 0, MV_COORDS = 1 };

// These two describe the step from version 1 to version 2 (12 + 28 = 40 bytes) and must keep their
// values even if the present fixed part grows.
constexpr unsigned short MISC_V1_FIXED = 12;
constexpr unsigned short MISC_INSERTED = 28;

// Lies outside the ranges of isValidSensorType, so a cleared type would be refused even with its
// validity bit set.
constexpr unsigned char SENSOR_TYPE_CLEARED = 255;

// The order is part of the type numbering: types 50 to 63 index the table directly, types 64 to
// 119 in groups of four.
const char* const FAMILY_NAMES[14] = {"TS1x", "TS2x", "TS3x", "TS4x", "TS5x", "TS6x", "TS7x",
                                      "TS8x", "TS9x", "TX1x", "TX2x", "TX3x", "TX4x", "TX5x"};

} // namespace

CommonNvRamControllerC::CommonNvRamControllerC() = default;

CommonNvRamControllerC::~CommonNvRamControllerC() = default;

// buf must hold FILE_NAME_SIZE bytes. The file name is appended to the path as it is, so the path
// has to bring its own separator.
char* CommonNvRamControllerC::getFileName(char* buf)
{
    std::snprintf(buf, FILE_NAME_SIZE, "%sCmnNvRam.bin", PathMapC::getRamDiskPath());
    return buf;
}

// The wide parameter lets a stored 32-bit value be judged before it is narrowed: 65546 is refused,
// though its low 16 bits would read as 10.
bool CommonNvRamControllerC::isValidSensorType(unsigned long t)
{
    return t <= 3 || t == 10 || t == 11 || t == 20 || (t >= 50 && t <= 119);
}

// Without an image this returns early with a reset mask of 0, and the accessors then find the null
// image and back off. backup may be null; a damaged block then keeps its reset contents.
void CommonNvRamControllerC::initNvRam(FlashBackupC* backup)
{
    BSS::TSK::GuardC lock(m_mutex);
    Win32NvRamC::init(IMAGE_SIZE);
    m_resetBlocks = 0;
    unsigned char* img = image();
    if (img == nullptr) {
        return;
    }
    // Puts the saved copy over the reset block and reloads the block object, because its bytes
    // changed underneath it. The bit in m_resetBlocks stays set even when the restore succeeds, so
    // the mask tells what was damaged and not what was lost.
    const auto restore = [&](auto& block, unsigned short number) {
        if (backup && backup->restoreWithFlashBackup(block.getStart(), number)) {
            block.reload();
        }
    };
    if (!m_reserved.init(img + RESERVED_OFFSET, RESERVED_SIZE, 1)) {
        m_resetBlocks |= RESET_RESERVED;
        restore(m_reserved, 1);
    }
    if (!m_production.init(img + PRODUCTION_OFFSET, PRODUCTION_SIZE, 2)) {
        m_resetBlocks |= RESET_PRODUCTION;
        restore(m_production, 2);
    }
    unsigned char* misc = img + MISC_OFFSET;
    // The conversion has to come before m_misc.init, which is asked for version 2.
    if (NvRamBlockBaseC::getVersion(misc) == 1) {
        // Version 2 inserted 28 bytes behind the 12-byte fixed part of version 1.
        constexpr unsigned short from = NvRamBlockBaseC::HEADER_SIZE + MISC_V1_FIXED;
        // The items move before the gap is cleared, as clearing first would wipe their first 28
        // bytes. The ranges overlap, hence memmove, and the length leaves out the last 28 bytes so
        // that nothing lands behind the end of the block.
        std::memmove(misc + from + MISC_INSERTED, misc + from, MISC_SIZE - from - MISC_INSERTED);
        unsigned char* at = misc;
        BSS::BIO::outUint16_t(at, 2);
        at = misc + 3;
        // The used length has to grow with the gap: 100 used bytes become 128.
        BSS::BIO::outUint16_t(at, static_cast<uint16_t>(NvRamBlockBaseC::getUsedLength(misc) + MISC_INSERTED));
        std::memset(misc + from, 0, MISC_INSERTED);
    }
    // There is no restore for this block; a damaged one goes on with its reset contents.
    if (!m_misc.init(misc, MISC_SIZE, 2)) {
        m_resetBlocks |= RESET_MISC;
    }
    if (m_resetBlocks != 0) {
        std::printf("NvRam blocks reset (mask 0x%x)\n", m_resetBlocks);
    }
    // Only a value stored earlier is passed on. The byte is read as signed, so 0xFF means -1.
    if ((m_misc.getUint32(M_VALIDITY) >> MV_LEAP_SECONDS) & 1u) {
        BSS::TIM::GpsC::setGpsUTCParameters(static_cast<signed char>(*m_misc.field(M_LEAP_SECONDS)));
    }
    // Written at each start, so the image carries the date constant of the program now running,
    // even when another one created the file.
    m_production.setString(P_BUILD_DATE, BUILD_DATE, 12);
    persist();
}

unsigned CommonNvRamControllerC::getResetBlocks()
{
    BSS::TSK::GuardC lock(m_mutex);
    return m_resetBlocks;
}

// Callers hold m_mutex and have found an image, so the file gets a state that no other setter is
// halfway through changing.
void CommonNvRamControllerC::persist()
{
    (void)writeImage(); // the setters answer nothing: a failure is reported as a panic
}

// Takes the leap seconds from the GPS code back into the image, where the next initNvRam finds
// them. The guard's scope ends before the base class is stopped, so that call does not run under
// this guard.
void CommonNvRamControllerC::stop(BSS::TSK::StopModeT mode)
{
    {
        BSS::TSK::GuardC lock(m_mutex);
        if (image()) {
            const signed char leap = BSS::TIM::GpsC::getGpsUTCLeapSeconds();
            m_misc.setField(M_LEAP_SECONDS, &leap, 1);
            setBit(m_misc, M_VALIDITY, MV_LEAP_SECONDS, true);
            persist();
        }
    }
    SysComponentC::stop(mode);
}

void CommonNvRamControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    {
        BSS::TSK::GuardC lock(m_mutex);
        Win32NvRamC::cleanup();
    }
    SysComponentC::cleanup(mode);
}

// Lets a caller keep several calls together. The accessors take the same mutex again, so it must
// allow nesting by its owner, and each lock needs its unlock on every way out.
void CommonNvRamControllerC::lock()
{
    m_mutex.acquire(-1);
}

void CommonNvRamControllerC::unlock()
{
    m_mutex.release();
}

// Reads, changes and writes back a whole 32-bit word, so the caller must hold the mutex or a
// neighbouring bit could be lost. With the word at 1, setting bit 1 gives 3 and clearing it gives
// 1 again. The file changes only with the caller's persist.
template <class BlockT>
void CommonNvRamControllerC::setBit(BlockT& block, unsigned short offset, unsigned bit, bool set)
{
    uint32_t bits = block.getUint32(offset);
    bits = set ? (bits | (1u << bit)) : (bits & ~(1u << bit));
    block.setUint32(offset, bits);
}

// out needs 12 bytes. The precision of 11 ends the read inside the field even if the closing zero
// is missing.
long CommonNvRamControllerC::getBuildDate(char* out)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image()) {
        return RC_NOTOK;
    }
    std::snprintf(out, 12, "%.11s", reinterpret_cast<const char*>(m_production.field(P_BUILD_DATE)));
    return RC_OK;
}

bool CommonNvRamControllerC::isProductionFlagSet()
{
    BSS::TSK::GuardC lock(m_mutex);
    return image() && (m_production.getUint32(P_FLAGS) & 1u);
}

void CommonNvRamControllerC::setProductionFlag(bool set)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (image()) {
        setBit(m_production, P_FLAGS, 0, set);
        persist();
    }
}

// out needs 19 bytes and is emptied first, so the caller holds a proper string on failure too.
long CommonNvRamControllerC::getEquipmentNo(char* out)
{
    BSS::TSK::GuardC lock(m_mutex);
    out[0] = '\0';
    if (!image()) {
        return RC_NOTOK;
    }
    if (!((m_production.getUint32(P_VALIDITY) >> V_EQUIPMENT) & 1u)) {
        return RC_NA;
    }
    std::snprintf(out, P_EQUIPMENT_SIZE, "%.18s", reinterpret_cast<const char*>(m_production.field(P_EQUIPMENT)));
    return RC_OK;
}

// A null text is stored as an empty one and still marked valid: getEquipmentNo then gives RC_OK
// and no characters, whereas after clearEquipmentNo it gives RC_NA.
void CommonNvRamControllerC::setEquipmentNo(const char* text)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (image()) {
        m_production.setString(P_EQUIPMENT, text ? text : "", P_EQUIPMENT_SIZE);
        setBit(m_production, P_VALIDITY, V_EQUIPMENT, true);
        persist();
    }
}

void CommonNvRamControllerC::clearEquipmentNo()
{
    BSS::TSK::GuardC lock(m_mutex);
    if (image()) {
        // One zero at the front makes the text read as empty; the characters behind it stay in the
        // image.
        const unsigned char zero = 0;
        m_production.setField(P_EQUIPMENT, &zero, 1);
        setBit(m_production, P_VALIDITY, V_EQUIPMENT, false);
        persist();
    }
}

// Common path of the serial, version, release and build number getters. The output is 0 unless the
// result is RC_OK.
long CommonNvRamControllerC::getProductionNumber(unsigned short offset, unsigned bit, unsigned long* out)
{
    BSS::TSK::GuardC lock(m_mutex);
    *out = 0;
    if (!image()) {
        return RC_NOTOK;
    }
    if (!((m_production.getUint32(P_VALIDITY) >> bit) & 1u)) {
        return RC_NA;
    }
    *out = m_production.getUint32(offset);
    return RC_OK;
}

// Value and validity bit reach the file with one persist. The value is cut to 32 bits, the width
// of the field.
void CommonNvRamControllerC::setProductionNumber(unsigned short offset, unsigned bit, unsigned long value, bool valid)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (image()) {
        m_production.setUint32(offset, static_cast<uint32_t>(value));
        setBit(m_production, P_VALIDITY, bit, valid);
        persist();
    }
}

long CommonNvRamControllerC::getSerialNo(unsigned long* out) { return getProductionNumber(P_SERIAL, V_SERIAL, out); }
void CommonNvRamControllerC::setSerialNo(unsigned long v) { setProductionNumber(P_SERIAL, V_SERIAL, v, true); }
void CommonNvRamControllerC::clearSerialNo() { setProductionNumber(P_SERIAL, V_SERIAL, 0, false); }
long CommonNvRamControllerC::getVersionNo(unsigned long* out) { return getProductionNumber(P_VERSION, V_VERSION, out); }
long CommonNvRamControllerC::getReleaseNo(unsigned long* out) { return getProductionNumber(P_RELEASE, V_RELEASE, out); }
long CommonNvRamControllerC::getBuildNo(unsigned long* out) { return getProductionNumber(P_BUILD, V_BUILD, out); }
void CommonNvRamControllerC::setVersionNo(unsigned long v) { setProductionNumber(P_VERSION, V_VERSION, v, true); }
void CommonNvRamControllerC::setReleaseNo(unsigned long v) { setProductionNumber(P_RELEASE, V_RELEASE, v, true); }
void CommonNvRamControllerC::setBuildNo(unsigned long v) { setProductionNumber(P_BUILD, V_BUILD, v, true); }

// For an unknown stored type out still receives the low 16 bits, so only the result code tells
// whether it may be used.
long CommonNvRamControllerC::getSensorType(unsigned short* out)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image()) {
        return RC_NOTOK;
    }
    if (!((m_production.getUint32(P_VALIDITY) >> V_SENSOR_TYPE) & 1u)) {
        return RC_NA;
    }
    const uint32_t type = m_production.getUint32(P_SENSOR_TYPE);
    *out = static_cast<unsigned short>(type);
    return isValidSensorType(type) ? RC_OK : RC_NA;
}

// name needs 20 bytes. The numeric overload does the locking; everything after it works on a local
// copy and needs no guard.
long CommonNvRamControllerC::getSensorType(char* name)
{
    name[0] = '\0';
    unsigned short type = 0;
    const long rc = getSensorType(&type);
    if (rc != RC_OK) {
        return rc;
    }
    static const char* const FIXED[] = {"Alder", "Birch", "Cedar", "Larch"};
    if (type <= 3) {
        std::strcpy(name, FIXED[type]);
    } else if (type == 10) {
        std::strcpy(name, "Rowan");
    } else if (type == 11) {
        std::strcpy(name, "RowanPro");
    } else if (type >= 50 && type <= 63) {
        std::strcpy(name, FAMILY_NAMES[type - 50]);
    } else if (type >= 64 && type <= 119) {
        // Four models a family, accuracy digits 5, 3, 2 and 1.
        static const char DIGITS[] = {'5', '3', '2', '1'};
        // Type 75 gives index 11, thus family 2 (TS3x) and digit 3 (1), which makes TS31; the
        // precision of 3 drops the x. The last type, 119, gives index 55 and TX51.
        const unsigned index = type - 64u;
        std::snprintf(name, 20, "%.3s%c", FAMILY_NAMES[index / 4], DIGITS[index % 4]);
    } else {
        return RC_NA; // type 20 has no name
    }
    return RC_OK;
}

// An invalid type changes nothing. The adaptor is told after the type is saved but while the mutex
// is still held, so it must not wait for another task that needs this controller.
long CommonNvRamControllerC::setSensorType(unsigned short sensorType)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image()) {
        return RC_NOTOK;
    }
    if (!isValidSensorType(sensorType)) {
        return RC_NOTOK;
    }
    m_production.setUint32(P_SENSOR_TYPE, sensorType);
    setBit(m_production, P_VALIDITY, V_SENSOR_TYPE, true);
    persist();
    if (m_adaptor) {
        m_adaptor->sensorTypeChanged(sensorType);
    }
    return RC_OK;
}

// Goes past setSensorType, which would refuse 255, and so the adaptor is not told.
void CommonNvRamControllerC::clearSensorType()
{
    setProductionNumber(P_SENSOR_TYPE, V_SENSOR_TYPE, SENSOR_TYPE_CLEARED, false);
}

bool CommonNvRamControllerC::isSensorRunning()
{
    BSS::TSK::GuardC lock(m_mutex);
    return image() && ((m_misc.getUint32(M_STATE) >> S_RUNNING) & 1u);
}

void CommonNvRamControllerC::setSensorRunningFlag(bool running)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (image()) {
        setBit(m_misc, M_STATE, S_RUNNING, running);
        persist();
    }
}

bool CommonNvRamControllerC::shallDevSymbolsBeAdded()
{
    BSS::TSK::GuardC lock(m_mutex);
    return image() && ((m_misc.getUint32(M_STATE) >> S_DEV_SYMBOLS) & 1u);
}

void CommonNvRamControllerC::setDevSymbolsFlag(bool set)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (image()) {
        setBit(m_misc, M_STATE, S_DEV_SYMBOLS, set);
        persist();
    }
}

// Missing image and unset coordinates both give RC_NA, with all three outputs at 0.
long CommonNvRamControllerC::getInitCoords(double& c1, double& c2, double& c3)
{
    BSS::TSK::GuardC lock(m_mutex);
    c1 = c2 = c3 = 0.0;
    if (!image() || !((m_misc.getUint32(M_VALIDITY) >> MV_COORDS) & 1u)) {
        return RC_NA;
    }
    // Each inDouble moves the pointer on by one value, so the order here must match that in
    // storeInitCoords.
    const unsigned char* at = m_misc.field(M_COORDS);
    c1 = BSS::BIO::inDouble(at);
    c2 = BSS::BIO::inDouble(at);
    c3 = BSS::BIO::inDouble(at);
    return RC_OK;
}

void CommonNvRamControllerC::storeInitCoords(double c1, double c2, double c3)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image()) {
        return;
    }
    unsigned char bytes[24];
    unsigned char* at = bytes;
    BSS::BIO::outDouble(at, c1);
    BSS::BIO::outDouble(at, c2);
    BSS::BIO::outDouble(at, c3);
    m_misc.setField(M_COORDS, bytes, sizeof bytes);
    setBit(m_misc, M_VALIDITY, MV_COORDS, true);
    persist();
}

// An item the block refuses is not followed by a write to the file.
long CommonNvRamControllerC::writeUserDefData(unsigned char id, const void* data, unsigned short len)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image() || !m_misc.writeItem(id, data, len)) {
        return RC_NOTOK;
    }
    persist();
    return RC_OK;
}

long CommonNvRamControllerC::readUserDefData(unsigned char id, void* buf, unsigned short* len)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image()) {
        *len = 0;
        return RC_NOTOK;
    }
    return m_misc.readItem(id, buf, len);
}

// Unlike writeUserDefData this puts the item into the production block, which initNvRam can bring
// back from the flash backup.
long CommonNvRamControllerC::writeUserDefDataFlashBckup(unsigned char id, const void* data, unsigned short len)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image() || !m_production.writeItem(id, data, len)) {
        return RC_NOTOK;
    }
    persist();
    return RC_OK;
}

long CommonNvRamControllerC::readUserDefDataFlashBckup(unsigned char id, void* buf, unsigned short* len)
{
    BSS::TSK::GuardC lock(m_mutex);
    if (!image()) {
        *len = 0;
        return RC_NOTOK;
    }
    return m_production.readItem(id, buf, len);
}

// The pointer is borrowed: the adaptor must live until it is replaced here, and null ends the
// notification.
long CommonNvRamControllerC::setSensorTypeChangeAdaptor(SensorTypeChangeAdaptorI* adaptor)
{
    BSS::TSK::GuardC lock(m_mutex);
    m_adaptor = adaptor;
    return RC_OK;
}

namespace {

// Runs a complete life cycle on a controller of its own: load, change, stop, cleanup. Its mutex
// belongs to that object and does not hold off another controller using the same file. The stop
// also stores the current leap seconds.
template <class Change>
void changeForSimulation(Change change)
{
    CommonNvRamControllerC controller;
    FlashBackupC backup(nullptr);
    controller.initNvRam(&backup);
    change(controller);
    controller.stop(BSS::TSK::StopModeT{});
    controller.cleanup(BSS::TSK::StopModeT{});
}

} // namespace

void setSensorTypeForSimulation(unsigned short sensorType)
{
    // A type the controller refuses leaves the stored one in place.
    changeForSimulation([&](CommonNvRamControllerC& c) { (void)c.setSensorType(sensorType); });
}

void setSerialNoForSimulation(unsigned long serialNo)
{
    // The setter saves at once, so the number is in the file before the temporary controller
    // stops.
    changeForSimulation([&](CommonNvRamControllerC& c) { c.setSerialNo(serialNo); });
}

} // namespace BSS::HAL
