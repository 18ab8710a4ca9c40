/*
 * Connects a serial driver's entry table to the reader task. init() copies the table and hooks two
 * driver callbacks, one that fetches a receive buffer from the task and one that announces the
 * bytes placed in it. Users are counted under m_openMutex: the first open starts the device and
 * the last close shuts it. openR() and closeR() take m_portMutex before that mutex, an order other
 * code must keep to avoid a deadlock. Calls that need the driver test its pointer first, which
 * init() nulls when a hook fails.
 */
#include "Bss/Bss_Hal/BSS_HAL_ExtSioPort.h"

#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>

namespace BSS::HAL {

using BSS::TSK::GuardC;
using CPI::RC_OK;

namespace {
constexpr long KINDS[3] = {SioSimDriverC::CB_TRANSMIT, SioSimDriverC::CB_GET_RX_BUFFER,
                           SioSimDriverC::CB_RX_DATA_READY};
}

ExtSioPortC::~ExtSioPortC() = default;

long ExtSioPortC::init(sys_sio_ext_drv_funcs* table)
{
    m_funcs = *table;
    if (m_funcs.driver == nullptr) {
        return RC_PORT_NO_DRIVER;
    }
    // The transmit callback is swapped for a dummy only to learn the previous one, which goes
    // straight back in; restoreCallbacks() can then treat all three kinds alike.
    m_funcs.callbackInstall(m_funcs.driver, KINDS[0], dummyCallback, nullptr, &m_oldCallbacks[0],
                            &m_oldArguments[0]);
    m_funcs.callbackInstall(m_funcs.driver, KINDS[0], m_oldCallbacks[0], m_oldArguments[0], nullptr, nullptr);
    const bool ok = m_funcs.callbackInstall(m_funcs.driver, KINDS[1], &c_getRxBuff, this, &m_oldCallbacks[1],
                                            &m_oldArguments[1]) == 0 &&
                    m_funcs.callbackInstall(m_funcs.driver, KINDS[2], &c_putRxData, this, &m_oldCallbacks[2],
                                            &m_oldArguments[2]) == 0;
    if (!ok) {
        // One receive hook may already be in place, so the old callbacks go back before the
        // pointer is nulled; without a driver restoreCallbacks() does nothing.
        restoreCallbacks();
        m_funcs.driver = nullptr;
        return RC_PORT_CALLBACK;
    }
    return RC_OK;
}

void ExtSioPortC::restoreCallbacks()
{
    if (m_funcs.driver == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_funcs.callbackInstall(m_funcs.driver, KINDS[i], m_oldCallbacks[i], m_oldArguments[i], nullptr, nullptr);
    }
}

long ExtSioPortC::c_getRxBuff(void* port, unsigned char** buffer, unsigned long* length)
{
    // Stays -1, the failure answer to the driver, unless the lambda runs and the task supplies a
    // buffer.
    long rc = -1;
    static_cast<ExtSioPortC*>(port)->useReaderTask(
        [&](ReaderTaskC& task) { rc = task.getNextRxBuffer(buffer, length) == RC_OK ? 0 : -1; });
    return rc;
}

long ExtSioPortC::c_putRxData(void* port, unsigned char**, unsigned long* count)
{
    long rc = -1;
    static_cast<ExtSioPortC*>(port)->useReaderTask(
        [&](ReaderTaskC& task) { rc = task.announceData(static_cast<unsigned short>(*count)) == RC_OK ? 0 : -1; });
    return rc;
}

long ExtSioPortC::open()
{
    GuardC lock(m_openMutex);
    return ++m_openCount == 1 ? openInternal() : RC_OK;
}

long ExtSioPortC::close()
{
    GuardC lock(m_openMutex);
    if (m_openCount == 0) {
        return RC_OK;
    }
    return --m_openCount == 0 ? closeInternal() : RC_OK;
}

long ExtSioPortC::openInternal()
{
    if (m_funcs.driver == nullptr) {
        return RC_PORT_NO_DRIVER;
    }
    m_funcs.txStartup(m_funcs.driver, 0);
    m_funcs.openClose(m_funcs.driver, 1);
    // Reception is off while the statistics and old bytes are cleared, so that nothing new is
    // mixed in before the fresh start.
    m_funcs.rxEnable(m_funcs.driver, 0);
    useReaderTask([](ReaderTaskC& task) {
        task.clearStatistics();
        task.discardReceived();
    });
    m_funcs.rxEnable(m_funcs.driver, 1);
    return RC_OK;
}

long ExtSioPortC::closeInternal()
{
    if (m_funcs.driver == nullptr) {
        return RC_PORT_NO_DRIVER;
    }
    m_funcs.openClose(m_funcs.driver, 0);
    m_funcs.txStartup(m_funcs.driver, 0);
    m_funcs.rxEnable(m_funcs.driver, 0);
    useReaderTask([](ReaderTaskC& task) { task.discardReceived(); });
    return RC_OK;
}

void ExtSioPortC::openR()
{
    GuardC lock(m_portMutex);
    (void)open(); // the reader answers nothing: a port that cannot open delivers nothing
}

void ExtSioPortC::closeR()
{
    GuardC lock(m_portMutex);
    (void)close(); // the reader answers nothing; a closed port delivers nothing either way
}

void ExtSioPortC::updateReadLimits(short numBytes, const unsigned char (*triggers)[32], bool flush)
{
    if (m_funcs.driver == nullptr) {
        return;
    }
    // A negative numBytes asks for the maximum, and larger requests are capped to it: -1 and 10000
    // both give 8192, while 100 stays 100.
    const unsigned long count = numBytes < 0 ? 8192ul : std::min<unsigned long>(static_cast<unsigned long>(numBytes), 8192ul);
    m_funcs.rxTrigger(m_funcs.driver, count, triggers, flush ? 1 : 0);
    if (flush) {
        // Refused, the bytes stay pending until the queue has room.
        useReaderTask([](ReaderTaskC& task) { (void)task.announceData(0); });
    }
}

void ExtSioPortC::discardRd()
{
    // Reception pauses around the base class discard so that no bytes come in during it.
    if (m_funcs.driver) {
        m_funcs.rxEnable(m_funcs.driver, 0);
    }
    ActiveReadPortC::discardRd();
    if (m_funcs.driver) {
        m_funcs.rxEnable(m_funcs.driver, 1);
    }
}

void ExtSioPortC::readerTaskLeft()
{
    // Disabling the reception drops the driver's region in the ring.
    if (m_funcs.driver) {
        m_funcs.rxEnable(m_funcs.driver, 0);
        m_funcs.rxEnable(m_funcs.driver, 1);
    }
}

void ExtSioPortC::discardWr()
{
    if (m_funcs.driver) {
        m_funcs.txStartup(m_funcs.driver, 0);
    }
}

void ExtSioPortC::discard()
{
    discardWr();
    discardRd();
}

long ExtSioPortC::write(const unsigned char*, unsigned short)
{
    return CPI::RC_NA;
}

} // namespace BSS::HAL
