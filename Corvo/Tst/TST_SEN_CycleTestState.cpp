/*
 * Converts the cycle test's progress to and from a fixed byte image. read() and write() must
 * handle the same fields in the same order and skip the same spare bytes, since the image carries
 * no tags or version. It adds up to 24 bytes of head, 151 * 4 of temperatures, 1000 * 4 of cycles
 * and 12 of settings, which is 4640.
 */
#include "Tst/TST_SEN_CycleTestState.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/ReplaceFile.h"

#include <cstdio>
#include <cstring>

namespace TST::SEN {

using namespace BSS::BIO;

void CycleTestStateC::clearStatistics()
{
    temperatures.fill({});
    cycles.fill({});
}

std::string CycleTestStateC::getFilePath()
{
    return std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "Data/CycleTst.ses";
}

long CycleTestStateC::read()
{
    std::FILE* file = std::fopen(getFilePath().c_str(), "rb");
    if (file == nullptr) {
        return CPI::RC_NA;
    }
    unsigned char bytes[SIZE];
    // The image is read completely before any member is assigned, so a missing or short file
    // leaves the object as it was. Bytes beyond SIZE are ignored.
    const bool whole = std::fread(bytes, 1, SIZE, file) == SIZE;
    std::fclose(file);
    if (!whole) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* c = bytes;
    testStart = inDouble(c);
    lastCycleEvent = inDouble(c);
    testFailed = *c++ != 0;
    someCycleFailed = *c++ != 0;
    c += 2;
    cyclesExecuted = inUint32_t(c);
    for (TemperatureEntryT& t : temperatures) {
        t.minutes = inUint16_t(c);
        t.cycles = inUint16_t(c);
    }
    for (CycleEntryT& e : cycles) {
        e.used = *c++;
        e.passed = *c++;
        e.temperature = inInt16_t(c);
    }
    totalTestTime = inUint16_t(c);
    numberOfCycles = inUint16_t(c);
    firstOnTime = *c++;
    onTime = *c++;
    offTime = *c++;
    c += 1;
    logDevice = inUint32_t(c);
    return CPI::RC_OK;
}

long CycleTestStateC::write() const
{
    // Zeroed first, so that the spare bytes skipped below have a defined value in the file.
    unsigned char bytes[SIZE] = {};
    unsigned char* c = bytes;
    outDouble(c, testStart);
    outDouble(c, lastCycleEvent);
    outUint8_t(c, testFailed ? 1 : 0);
    outUint8_t(c, someCycleFailed ? 1 : 0);
    c += 2;
    outUint32_t(c, cyclesExecuted);
    for (const TemperatureEntryT& t : temperatures) {
        outUint16_t(c, t.minutes);
        outUint16_t(c, t.cycles);
    }
    for (const CycleEntryT& e : cycles) {
        outUint8_t(c, e.used);
        outUint8_t(c, e.passed);
        outInt16_t(c, e.temperature);
    }
    outUint16_t(c, totalTestTime);
    outUint16_t(c, numberOfCycles);
    outUint8_t(c, firstOnTime);
    outUint8_t(c, onTime);
    outUint8_t(c, offTime);
    c += 1;
    outUint32_t(c, logDevice);
    const std::string path = getFilePath();
    BSS::HAL::PathMapC::makeDirStructure(path.substr(0, path.rfind('/') + 1).c_str());
    // Replaced whole: a switch-off while writing keeps the last state.
    return OS::replaceFile(path.c_str(), bytes, SIZE) == 0 ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace TST::SEN
