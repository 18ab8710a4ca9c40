/*
 * Keeps the space figures of four devices: setFreeMemorySpace writes them and the space getters
 * read them, both under m_spaceMutex. The getters go through checkFigures, which copies one entry
 * out so that their arithmetic runs without the lock. RULES, indexed by device number, supplies
 * paths, valid bits and thresholds and maps each device to its place in the figure table. The
 * active device has a mutex of its own, and counted claims on the CF card decide whether
 * formatDevice may run.
 */
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace BSS::HAL {

using BSS::TSK::GuardC;
using CPI::RC_IVPARAM;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

namespace {

// One row per device number. The path is a function, not a text, so it is asked for at each use
// and follows a later change of the root path.
struct DeviceRuleT {
    const char* (*path)();
    uint8_t validBit;
    unsigned long margin;
    unsigned long lowBelow;
    // Lies above lowBelow so that the low state does not flicker: internal memory turns low below
    // 153600 and recovers only above 256000, and at 200000 it keeps the state it had.
    unsigned long clearAbove;
    // The figure table is ordered differently from the device numbers: internal memory is device 0
    // but entry 1, the RAM disk device 2 but entry 3.
    int figures; // index into the figure table
};

// By device number: internal memory, CF card, RAM disk, flash file system.
const DeviceRuleT RULES[4] = {
    {PathMapC::getInternalMemoryPath, 2, 153600, 153600, 256000, 1},
    {PathMapC::getCFCardPath, 1, 153600, 153600, 256000, 0},
    {PathMapC::getRamDiskPath, 8, 20480, 20480, 61440, 3},
    {PathMapC::getTrueFFsPath, 4, 20480, 20480, 61440, 2},
};

} // namespace

int MemDeviceControllerC::indexOf(MemDeviceType device)
{
    return device <= MEM_FLASH ? RULES[device].figures : -1;
}

long MemDeviceControllerC::getDevicePath(MemDeviceType device, char* path) const
{
    if (device > MEM_FLASH) {
        return RC_NOTOK;
    }
    // The copy is not bounded, so the caller's buffer needs room for the longest path;
    // formatDevice passes one of PATH_SIZE.
    std::strcpy(path, RULES[device].path());
    return RC_OK;
}

long MemDeviceControllerC::checkFigures(MemDeviceType device, FiguresT& figures)
{
    // Must come before any use of RULES, which has no row for MEM_NONE. An unknown device gives
    // RC_NA, a known one without valid figures RC_NOTOK.
    if (device > MEM_FLASH) {
        return RC_NA;
    }
    GuardC lock(m_spaceMutex);
    if (m_validBits == 0 || (m_validBits & RULES[device].validBit) == 0) {
        return RC_NOTOK;
    }
    figures = m_figures[indexOf(device)];
    return RC_OK;
}

long MemDeviceControllerC::getSpace(MemDeviceType device, unsigned long* bytes)
{
    FiguresT f;
    const long rc = checkFigures(device, f);
    if (rc == RC_OK) {
        *bytes = f.total;
    }
    return rc;
}

long MemDeviceControllerC::getFreeSpace(MemDeviceType device, unsigned long* bytes)
{
    FiguresT f;
    const long rc = checkFigures(device, f);
    if (rc == RC_OK) {
        *bytes = f.free;
    }
    return rc;
}

long MemDeviceControllerC::getAvailableSpace(MemDeviceType device, unsigned long* bytes)
{
    FiguresT f;
    const long rc = checkFigures(device, f);
    if (rc == RC_OK) {
        // Internal memory with 300000 free offers 146400. While the low flag is set the answer is
        // 0, even at 200000 free. Comparing before subtracting keeps the unsigned difference from
        // wrapping.
        const unsigned long margin = RULES[device].margin;
        *bytes = (f.low || f.free <= margin) ? 0 : f.free - margin;
    }
    return rc;
}

long MemDeviceControllerC::getAvailableSpaceSecondLimit(MemDeviceType device, unsigned long* bytes)
{
    FiguresT f;
    const long rc = checkFigures(device, f);
    if (rc != RC_OK) {
        return rc;
    }
    // Checked after the figures, so a RAM disk without valid figures gives RC_NOTOK, not
    // RC_IVPARAM. The low flag plays no part here: 100000 free yields 48800, where
    // getAvailableSpace gives 0.
    if (device != MEM_INTERNAL && device != MEM_CFCARD) {
        return RC_IVPARAM;
    }
    *bytes = f.free <= SECOND_LIMIT ? 0 : f.free - SECOND_LIMIT;
    return RC_OK;
}

void MemDeviceControllerC::setActiveDevice(MemDeviceType device)
{
    GuardC lock(m_activeMutex);
    if (device != m_activeDevice) {
        m_activeDevice = device;
        // Sent with the mutex still held, so notifications leave in the order of the changes.
        m_activeDeviceSubject.notify(device, 0);
    }
}

MemDeviceType MemDeviceControllerC::getActiveDevice()
{
    GuardC lock(m_activeMutex);
    return m_activeDevice;
}

void MemDeviceControllerC::claimDeviceAccess(MemDeviceType device)
{
    if (device != MEM_CFCARD) {
        return;
    }
    // Claims are counted; only the first claim and the last release are announced.
    if (++m_cfClaims == 1) {
        m_pcCardAccessSubject.notify(1, 0);
    }
}

void MemDeviceControllerC::releaseDeviceAccess(MemDeviceType device)
{
    // Without the zero test the unsigned counter would wrap to 255 and the card would look
    // claimed.
    if (device != MEM_CFCARD || m_cfClaims == 0) {
        return;
    }
    if (--m_cfClaims == 0) {
        m_pcCardAccessSubject.notify(0, 0);
    }
}

bool MemDeviceControllerC::isDeviceReleased(MemDeviceType device) const
{
    return !(device == MEM_CFCARD && m_cfClaims > 0);
}

bool MemDeviceControllerC::isFormatDeviceAllowed(MemDeviceType device) const
{
    // Exactly one claim is required on the CF card: the one who formats must hold it, and nobody
    // else may.
    return device != MEM_CFCARD || m_cfClaims == 1;
}

// Formatting here means deleting the device's directory with its content and creating it anew.
// There is never a follow-up command, and the quick flag makes no difference.
long MemDeviceControllerC::formatDevice(MemDeviceType device, bool, BSS::TSK::CommandC*& followUp)
{
    followUp = nullptr;
    char path[PathMapC::PATH_SIZE];
    if (getDevicePath(device, path) != RC_OK) {
        return RC_NOTOK;
    }
    if (!isFormatDeviceAllowed(device)) {
        return CPI::RC_SYSBUSY;
    }
    std::string dir(path);
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // create_directories returns false without an error when the directory already exists; that
    // counts as a failure too, as the old one should be gone.
    if (ec || !std::filesystem::create_directories(dir, ec) || ec) {
        return RC_NOTOK;
    }
    return RC_OK;
}

void MemDeviceControllerC::setFreeMemorySpace(unsigned long cfTotal, unsigned long cfFree, unsigned long intTotal,
                                              unsigned long intFree, unsigned long flashTotal,
                                              unsigned long flashFree, unsigned long ramTotal, unsigned long ramFree,
                                              unsigned char validBits, bool force)
{
    // Reservations are fetched on every third call, so the first two updates run with none. The
    // adapter is called before m_spaceMutex is taken, and a missing or failing adapter counts as
    // no reservation.
    if (++m_updatesSinceReservation >= 3) {
        m_updatesSinceReservation = 0;
        unsigned long cf = 0, in = 0;
        if (m_adapter == nullptr || m_adapter->getReservedSpace(MEM_CFCARD, &cf) != RC_OK) {
            cf = 0;
        }
        if (m_adapter == nullptr || m_adapter->getReservedSpace(MEM_INTERNAL, &in) != RC_OK) {
            in = 0;
        }
        m_reservedCF = static_cast<uint32_t>(cf);
        m_reservedInt = static_cast<uint32_t>(in);
    }
    // The margin is added only to a real reservation: 1000 reserved becomes 52200, which leaves
    // 47800 of 100000 free bytes.
    const auto withMargin = [](uint32_t reserved) { return reserved ? reserved + RESERVATION_MARGIN : 0ul; };
    const auto less = [](unsigned long free, unsigned long reserved) { return reserved < free ? free - reserved : 0ul; };
    GuardC lock(m_spaceMutex);
    // Both arrays follow the order of the figure table, not the device numbers, and are therefore
    // indexed through RULES.
    const unsigned long totals[4] = {cfTotal, intTotal, flashTotal, ramTotal};
    const unsigned long frees[4] = {less(cfFree, withMargin(m_reservedCF)), less(intFree, withMargin(m_reservedInt)),
                                    flashFree, ramFree};
    for (uint8_t device = 0; device <= MEM_FLASH; ++device) {
        FiguresT& f = m_figures[RULES[device].figures];
        f.total = static_cast<uint32_t>(totals[RULES[device].figures]);
        f.free = static_cast<uint32_t>(frees[RULES[device].figures]);
        if (!f.low && f.free < RULES[device].lowBelow) {
            f.low = true;
        } else if (f.low && f.free > RULES[device].clearAbove) {
            f.low = false;
        }
    }
    m_validBits = validBits;
    // Observers hear of every fifth update, or at once when forced; either way the count starts
    // again.
    if (++m_updatesSinceNotify > 4 || force) {
        m_updatesSinceNotify = 0;
        m_newMemInfoSubject.notify(validBits, force ? 1 : 0);
    }
}

} // namespace BSS::HAL
