/*
 * Each command here looks up the interface controller through the configurator, checks its
 * arguments and passes the work on. The engine port commands end in one shared range check. The
 * device command walks the controller's device proxies and compares their names in debug spelling,
 * while the log and replay commands give up heap objects to the controller. Only the configurator
 * pointer is kept, so commands are refused as long as the configurator has no interface
 * controller.
 */
#include "Qcf/QCF_CorvoDbgPortCfg.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cio/Cio_Log/CIO_LOGGER_CIOFileLogger.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qcf/Qcf_Itf/QCF_ITF_ReplayDispatcher.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace QCF {

namespace {
// Mask bit 7 of "QX2LOG" opens the log with its optional argument set.
constexpr unsigned long LOG_OPEN_ARGUMENT = 0x80;

// A device's name as the debug file writes it: UTF-8, at most 17 bytes,
// blanks as "_".
std::string debugName(CCF::ITF::DeviceProxyC& device)
{
    char16_t wide[CCF::ITF::DeviceProxyC::NAME_LENGTH + 1] = {};
    device.getName(wide);
    const std::size_t length = std::char_traits<char16_t>::length(wide);
    constexpr unsigned BYTES = CorvoDbgPortCfgC::DEVICE_NAME_BYTES;
    // A UTF-16 unit takes at most three bytes in UTF-8, so 17 units need no more than 51 bytes and
    // the terminator.
    char narrow[3 * BYTES + 1] = {};
    BSS_UTI_WCharToUtf8(wide, static_cast<unsigned short>(length < BYTES ? length : BYTES), sizeof narrow, narrow);
    std::string name(narrow);
    if (name.size() > BYTES) {
        // Whole characters only.
        std::size_t cut = BYTES;
        // Bytes of the form 10xxxxxx continue a character, so a cut in front of one would split
        // it. With 16 ASCII letters and a two-byte character, name[17] is such a byte; the cut
        // moves to 16 and the whole character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}
} // namespace

CorvoDbgPortCfgC::CorvoDbgPortCfgC(CorvoConfiguratorC* configurator) : m_configurator(configurator)
{
    if (configurator == nullptr) {
        SYS_panicRel("poConfigurator", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
}

ITF::CorvoInterfControllerC* CorvoDbgPortCfgC::interfaceController()
{
    return m_configurator != nullptr ? m_configurator->getCorvoInterfController() : nullptr;
}

long CorvoDbgPortCfgC::setMeasEngPort(long portNumber)
{
    ITF::CorvoInterfControllerC* interfaces = interfaceController();
    // The range is checked before the cast, which would otherwise turn 256 into port 0.
    if (interfaces == nullptr || portNumber < 0 || portNumber > UCHAR_MAX) {
        return CPI::RC_NOTOK;
    }
    return interfaces->setMeasEngPort(static_cast<unsigned char>(portNumber));
}

long CorvoDbgPortCfgC::setMecPort(long portNumber)
{
    return setMeasEngPort(portNumber);
}

long CorvoDbgPortCfgC::setMecUsbPort(long usbPort)
{
    // A negative number is refused before the offset is added, since -1 would become 4 and pass as
    // a valid port. USB port 0 becomes 5, and 251 becomes 256, which the range check refuses.
    return usbPort < 0 ? CPI::RC_NOTOK : setMeasEngPort(usbPort + USB_PORT_OFFSET);
}

long CorvoDbgPortCfgC::setPortDevice(long port, const char* name)
{
    ITF::CorvoInterfControllerC* interfaces = interfaceController();
    if (interfaces == nullptr) {
        SYS_panicRel("poInterfController", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    CCF::ITF::DeviceProxyCollectionC* devices = interfaces->getDeviceProxyCollection();
    if (devices == nullptr) {
        SYS_panicRel("poDeviceCollection", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    long result = CPI::RC_NA;
    CCF::ITF::DeviceProxyIteratorC iterator(devices);
    unsigned count = 0;
    for (CCF::ITF::DeviceProxyPtrT device = iterator.first(); device; device = iterator.next(), ++count) {
        const std::string deviceName = debugName(*device);
        std::printf("DEVICE(%u): %s\n", count, deviceName.c_str());
        // The argument must be in the shortened, underscored spelling, as a longer full name
        // matches nothing. The loop does not stop at a match: the remaining devices are still
        // listed, and if two names agree after shortening, both are activated and the last result
        // is returned.
        if (deviceName != name) {
            continue;
        }
        std::printf("DEVICE   : %s -> PORT %ld\n", deviceName.c_str(), port);
        CCF::PortDeviceConfigC item;
        result = item.get();
        if (result == CPI::RC_OK) {
            result = item.setDeviceActiveOnPort(device, static_cast<short>(port));
        }
        if (result == CPI::RC_OK) {
            result = item.activate(true);
        }
    }
    return result;
}

long CorvoDbgPortCfgC::startLog(const char* file, unsigned long mask, unsigned long wrapped)
{
    ITF::CorvoInterfControllerC* interfaces = interfaceController();
    if (file == nullptr || *file == '\0' || interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    auto logger =
        std::make_unique<CIO::LOGGER::CIOFileLoggerC>(file, wrapped != 0, true, (mask & LOG_OPEN_ARGUMENT) != 0);
    if (!logger->isOpen()) {
        return CPI::RC_NOTOK;
    }
    // Ownership is given up only once the log is open; on the failure path above the unique_ptr
    // still frees the logger. The cast keeps mask bits 0 to 7.
    interfaces->setRecordingLogger(logger.release(), static_cast<unsigned char>(mask));
    return CPI::RC_OK;
}

void CorvoDbgPortCfgC::setReplayDispatcher(ITF::ReplayDispatcherC* dispatcher)
{
    ITF::CorvoInterfControllerC* interfaces = interfaceController();
    if (dispatcher == nullptr) {
        return;
    }
    if (interfaces == nullptr) {
        // The caller has already handed the dispatcher over, so with no controller to take it, it
        // must be freed here.
        delete dispatcher;
        return;
    }
    interfaces->setReplayDispatcher(dispatcher);
}

} // namespace QCF
