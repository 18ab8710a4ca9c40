/*
 * Checks memory devices through the device controller of a connected hardware controller.
 * checkMemoryDevice compares the size, while testMemoryDevice writes a pattern file, reads it back
 * and removes it. Without a connected controller both answer RC_NA. The two card tests return
 * fixed results. One instance at a time registers itself for getInstance.
 */
#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <string>

namespace BSS::HAL {

using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

CommonTestC* CommonTestC::c_poInstance = nullptr;

namespace {

// The four word groups of the memory test: single bits set, single bits
// clear, counting words and their complements.
struct GroupT {
    unsigned count;
    uint16_t (*word)(unsigned);
};
// The last two groups together hold each 16-bit value once. All four make 65568 words or 131136
// bytes, well below MIN_TEST_SPACE. Writing and reading walk the table in the same order, so the
// file needs no index.
const GroupT GROUPS[] = {
    {16, [](unsigned i) { return static_cast<uint16_t>(1u << i); }},
    {16, [](unsigned i) { return static_cast<uint16_t>(~(1u << i)); }},
    {32768, [](unsigned i) { return static_cast<uint16_t>(i); }},
    {32768, [](unsigned i) { return static_cast<uint16_t>(~i); }},
};

} // namespace

CommonTestC::CommonTestC()
{
    if (c_poInstance != nullptr) {
        SYS_PANIC("c_poInstance == NULL", reinterpret_cast<intptr_t>(c_poInstance), 0);
    }
    c_poInstance = this;
}

CommonTestC::~CommonTestC()
{
    // Only the registered object clears the pointer, so destroying another one does not unregister
    // it.
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
}

void CommonTestC::connect(HardwareControllerC& hwController)
{
    m_hwController = &hwController;
}

MemDeviceControllerC* CommonTestC::devices() const
{
    return m_hwController ? m_hwController->getMemDeviceController() : nullptr;
}

// Accepts three quarters of the expected size up to the full size: for 64 MB that is 50331648 to
// 67108864 bytes, both included. An expected size of 0 skips the comparison.
long CommonTestC::checkMemoryDevice(MemDeviceType device, unsigned long expectedMB)
{
    MemDeviceControllerC* d = devices();
    if (d == nullptr || !d->isAvailable(device)) {
        return RC_NA;
    }
    unsigned long total = 0;
    if (expectedMB != 0 && d->getSpace(device, &total) == RC_OK) {
        if (total > expectedMB * 1048576ul || total < expectedMB * 786432ul) {
            return RC_NOTOK;
        }
    }
    return RC_OK;
}

long CommonTestC::testMemoryDevice(MemDeviceType device)
{
    MemDeviceControllerC* d = devices();
    if (d == nullptr) {
        return RC_NA;
    }
    unsigned long free = 0;
    long rc = d->getFreeSpace(device, &free);
    if (rc == RC_NA) {
        return rc;
    }
    // Only a known free space can be too small; after other failures the path lookup and the file
    // itself decide.
    if (rc == RC_OK && free < MIN_TEST_SPACE) {
        return CPI::RC_NOMEMORY;
    }
    char dir[PathMapC::PATH_SIZE];
    if ((rc = d->getDevicePath(device, dir)) != RC_OK) {
        return rc;
    }
    const std::string dataDir = std::string(dir) + "Data";
    (void)PathMapC::makeDir(dataDir.c_str()); // there already, as a rule; the file's creation below tells
    const std::string file = dataDir + "/FileTst.bin";

    bool writeFailed = false;
    bool createFailed = false;
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        for (const GroupT& g : GROUPS) {
            for (unsigned i = 0; i < g.count; ++i) {
                const uint16_t w = g.word(i);
                // The low byte goes first whatever the processor's byte order, and the read below
                // joins the bytes the same way.
                const unsigned char bytes[2] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8)};
                if (std::fwrite(bytes, 1, 2, f) != 2) {
                    writeFailed = true;
                    break;
                }
            }
        }
        // Buffered data may fail to reach the device only at the close, so its result counts too.
        // fclose stands first, since the short circuit would otherwise skip it after an earlier
        // failure.
        writeFailed = (std::fclose(f) != 0) || writeFailed;
    } else {
        createFailed = true;
    }
    BSS::TSK::TaskC::delay(100);
    long result = createFailed ? RC_NA : writeFailed ? RC_NOTOK : RC_OK;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        for (const GroupT& g : GROUPS) {
            const unsigned count = writeFailed ? 1 : g.count;
            for (unsigned i = 0; i < count; ++i) {
                unsigned char bytes[2];
                // A short read counts like a wrong word.
                if (std::fread(bytes, 1, 2, f) != 2 || static_cast<uint16_t>(bytes[0] | bytes[1] << 8) != g.word(i)) {
                    std::fclose(f);
                    return RC_NOTOK; // the file stays for inspection
                }
            }
        }
        std::fclose(f);
    } else {
        result = RC_NA;
    }
    (void)PathMapC::removeFile(file.c_str()); // the next test's creation empties one left behind
    return result;
}

// Answers the same error code and RC_NOTOK for each device, without touching one.
long CommonTestC::testSycard(MemDeviceType, unsigned short& errorCode)
{
    errorCode = 2;
    return RC_NOTOK;
}

long CommonTestC::testCFCard(CFCARD_TESTMODE)
{
    return RC_NA;
}

} // namespace BSS::HAL
