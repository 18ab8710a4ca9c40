/*
 * Runs a port on a host serial device, with a reader task for input and direct writes for output.
 * The port owns the device and the driver; the driver only borrows the device pointer, which
 * openInternal hands over after opening and closeInternal takes back. A changed line setting
 * closes an open device, stores the value and opens it again. The port's handle mutex guards all
 * this and is taken again by nested calls on the same thread, so it has to be re-enterable.
 */
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/SerialDevice.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace BSS::HAL {

using BSS::TSK::GuardC;
using CPI::RC_OK;

namespace {

// Port 3 gives \\.\COM3, each doubled backslash in the source being one character. The longest
// result, for 255, has 10 characters and fits the buffer.
std::string comName(unsigned char portNo)
{
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", portNo);
    return name;
}

std::mutex& mapMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One map for the whole process, keyed by comName. It is returned by reference, so hold mapMutex
// for as long as it is used.
std::map<std::string, std::string>& deviceMap()
{
    static std::map<std::string, std::string> map;
    return map;
}

} // namespace

Win32FileSioSimC::Win32FileSioSimC(unsigned char portNo, unsigned char taskId) : SioSimDriverC(comName(portNo), taskId)
{
}

Win32FileSioSimC::Win32FileSioSimC(const char* name, unsigned char taskId) : SioSimDriverC(name, taskId) {}

// Starts from the full table and replaces three entries with functions that do nothing, so calls
// through them no longer reach the driver.
void Win32FileSioSimC::getDummyExtSioFuncs(sys_sio_ext_drv_funcs* table)
{
    getExtSioFuncs(table);
    table->openClose = [](void*, int) {};
    table->txStartup = [](void*, int) {};
    table->rxEnable = [](void*, int) {};
}

void Win32FileSioSimC::setHandle(OS::SerialDeviceC* device)
{
    // The lock keeps the pointer from changing while portRead uses it; without an owner there is
    // no mutex to take, and portRead returns early.
    if (m_owner) {
        GuardC lock(m_owner->getHandleMutex());
        m_device = device;
    } else {
        m_device = device;
    }
}

void Win32FileSioSimC::openClose(int open)
{
    // The owner's own opening runs through here; it must not come back.
    if (m_owner == nullptr || m_inOpenClose.exchange(true)) {
        return;
    }
    {
        GuardC lock(m_owner->getHandleMutex());
        // Runs for opening too: an open request while a device is set closes it first, then
        // reopens it with the current settings.
        if (m_device) {
            m_device = nullptr;
            m_owner->closeDevice();
        }
    }
    if (open) {
        (void)m_owner->openInternal(); // the driver answers nothing: the port keeps the device's error
    }
    // Cleared only after the opening is over; while it is set, each further call returns at once.
    m_inOpenClose = false;
}

long Win32FileSioSimC::portRead(unsigned char* buffer)
{
    if (m_owner == nullptr) {
        return 0;
    }
    GuardC lock(m_owner->getHandleMutex());
    if (m_device == nullptr || !m_device->isOpen()) {
        return 0;
    }
    // With 10000 bytes waiting, this takes 8192 now and leaves 1808 for the next pass.
    const std::size_t waiting = std::min<std::size_t>(m_device->bytesWaiting(), READ_SIZE);
    return waiting == 0 ? 0 : m_device->readWaiting(buffer, waiting);
}

void Win32FileSioSimC::main()
{
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[READ_SIZE]);
    while (!stopping()) {
        const long count = portRead(buffer.get());
        // No device, nothing waiting and a negative read result are treated alike: wait and try
        // again. The task thus picks up a reopened device without being restarted.
        if (count <= 0) {
            delay(IDLE_WAIT_MS);
            if (stopping()) {
                break;
            }
            announceHeld();
            continue;
        }
        // False for bytes read before a discard or a close, which go with it,
        // and for bytes a stop found no room for: the device cannot take them back.
        (void)storeBytes(buffer.get(), static_cast<unsigned long>(count), IDLE_WAIT_MS);
    }
}

ExtRS232PortC::ExtRS232PortC(unsigned char portNo)
    : m_name(comName(portNo)), m_driver(std::make_unique<Win32FileSioSimC>(portNo, SERVER_TASK_ID))
{
    setUp();
}

ExtRS232PortC::ExtRS232PortC(const char* name, unsigned char taskId)
    : m_name(name), m_driver(std::make_unique<Win32FileSioSimC>(name, taskId))
{
    setUp();
}

// The owner is set before the reader starts, because the reader needs the owner's mutex and
// device.
void ExtRS232PortC::setUp()
{
    m_device = std::make_unique<OS::SerialDeviceC>();
    m_driver->setOwner(this);
    sys_sio_ext_drv_funcs table;
    m_driver->getExtSioFuncs(&table);
    const long rc = init(&table);
    // Checked before the reader starts: a throw here ends the constructor, so the destructor,
    // which stops the reader, would not run.
    if (rc != RC_OK) {
        throw PortAllocExceptionC(rc);
    }
    m_driver->init(BSS::TSK::StartModeT{});
    m_driver->start(BSS::TSK::StartModeT{});
}

// The reader stops first so that it cannot use the device during the teardown. The dummy table
// then keeps the closing from calling back into the driver's openClose.
ExtRS232PortC::~ExtRS232PortC()
{
    m_driver->stopReading();
    sys_sio_ext_drv_funcs dummy;
    m_driver->getDummyExtSioFuncs(&dummy);
    m_funcs = dummy;
    (void)closeInternal(); // nobody is left to tell
    restoreCallbacks();
}

// Takes effect at the next opening, when the path is looked up; a device already open stays in
// use.
void ExtRS232PortC::setDevicePath(unsigned char portNo, const std::string& path)
{
    std::lock_guard lock(mapMutex());
    if (path.empty()) {
        deviceMap().erase(comName(portNo));
    } else {
        deviceMap()[comName(portNo)] = path;
    }
}

std::string ExtRS232PortC::hostPathOf(const std::string& name)
{
    // Searching at position 0 only makes this a test for the prefix, so /dev/ttyS0 comes back
    // unchanged.
    if (name.rfind("\\\\.\\COM", 0) != 0) {
        return name;
    }
    std::lock_guard lock(mapMutex());
    const auto found = deviceMap().find(name);
    return found == deviceMap().end() ? std::string() : found->second;
}

std::string ExtRS232PortC::getDeviceError()
{
    GuardC lock(m_handleMutex);
    return m_deviceError;
}

long ExtRS232PortC::openInternal()
{
    {
        GuardC lock(m_handleMutex);
        // Also ends the nested call: the base opening below runs the driver's openClose, which
        // calls back here and finds the device open.
        if (m_device->isOpen()) {
            return RC_OK;
        }
        const std::string path = hostPathOf(m_name);
        if (path.empty()) {
            m_deviceError = m_name + ": no device set for this port";
            return RC_PORT_DEVICE;
        }
        OS::SerialLineSettingsT settings;
        settings.baudRate = static_cast<uint32_t>(m_baudRate);
        settings.dataBits = m_dataBits;
        settings.parity = m_parityEnabled ? m_parity : 0;
        // Only 2 selects two stop bits; 0 and 1 both mean one.
        settings.twoStopBits = m_stopBits == 2;
        settings.modemLines = m_modemLines;
        if (!m_device->open(path, settings, m_deviceError)) {
            return RC_PORT_DEVICE;
        }
        m_deviceError.clear();
    }
    SYS_PANIC_UNLESS_OK(ExtSioPortC::openInternal()); // the driver is there: setUp threw otherwise
    // Done last, so the reader sees no device until the base opening is complete.
    m_driver->setHandle(m_device.get());
    return RC_OK;
}

void ExtRS232PortC::closeDevice()
{
    GuardC lock(m_handleMutex);
    m_device->close();
}

long ExtRS232PortC::closeInternal()
{
    (void)ExtSioPortC::closeInternal(); // fails only without a driver, when there is nothing to close
    m_driver->setHandle(nullptr);
    closeDevice();
    return RC_OK;
}

// The lock is held from closing to reopening, so no write falls in between. A closed port only
// stores the value. If reopening fails, the new value stays stored and the port stays closed:
// after a failed setBaudRate(9600), the next opening uses 9600.
template <class Store>
long ExtRS232PortC::changeSetting(Store store, long failure)
{
    GuardC lock(m_handleMutex);
    const bool open = m_device->isOpen();
    if (open) {
        (void)closeInternal(); // closing the device cannot fail
    }
    store();
    if (open && openInternal() != RC_OK) {
        return failure;
    }
    return RC_OK;
}

// Stores all four values in one closing and reopening; separate setters would reopen an open port
// each time.
long ExtRS232PortC::configure(unsigned long baud, unsigned char dataBits, unsigned char parity,
                              unsigned char stopBits)
{
    return changeSetting(
        [&] {
            m_baudRate = baud;
            m_dataBits = dataBits;
            m_parity = parity;
            m_stopBits = stopBits;
            m_parityEnabled = parity != 0;
        },
        RC_PORT_DEVICE);
}

long ExtRS232PortC::resetOptions()
{
    return configure(115200, 8, 0, 0);
}

long ExtRS232PortC::setBaudRate(unsigned long baud)
{
    return changeSetting([&] { m_baudRate = baud; }, RC_PORT_SETTING);
}

long ExtRS232PortC::setOptDataBits(unsigned char dataBits)
{
    return changeSetting([&] { m_dataBits = dataBits; }, RC_PORT_SETTING);
}

// Enabling selects even parity, so odd must be chosen afterwards: enable gives 2,
// setOptParityOdd(true) gives 1, and enabling again returns to 2.
long ExtRS232PortC::setOptParityEnabled(bool enabled)
{
    return changeSetting(
        [&] {
            m_parityEnabled = enabled;
            m_parity = enabled ? 2 : 0;
        },
        RC_PORT_SETTING);
}

long ExtRS232PortC::setOptParityOdd(bool odd)
{
    return changeSetting(
        [&] {
            // With parity off the choice is not remembered, though an open port is still closed
            // and reopened.
            if (m_parityEnabled) {
                m_parity = odd ? 1 : 2;
            }
        },
        RC_PORT_SETTING);
}

long ExtRS232PortC::setOptTwoStopBits(bool two)
{
    return changeSetting([&] { m_stopBits = two ? 2 : 0; }, RC_PORT_SETTING);
}

long ExtRS232PortC::setOptLocal(bool local)
{
    return changeSetting([&] { m_modemLines = !local; }, RC_PORT_SETTING);
}

long ExtRS232PortC::write(const unsigned char* data, unsigned short length)
{
    // Writes are serialised with each other under the port's lock, and
    // under the handle mutex so that a setting change cannot close the
    // device beneath a write.
    GuardC port(m_portMutex);
    GuardC handle(m_handleMutex);
    // A closed port and a failed write give the same code. The reader and setting changes wait for
    // the handle mutex until the write returns.
    if (!m_device->isOpen() || !m_device->writeAll(data, length, WRITE_WAIT_MS)) {
        return RC_PORT_DEVICE;
    }
    return RC_OK;
}

} // namespace BSS::HAL
