/*
 * Formats a debug text into a fixed stack buffer and writes it to a serial port reached through
 * the sensor. The port is looked up first, so without one nothing is formatted. A format error
 * drops the text, while an overlong text is reported and then sent cut short.
 */
#include "Cpi/CPI_Debug.h"

#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cpi/CPI_Sensor.h"

#include <cstdarg>
#include <cstdio>

namespace CPI {

namespace {

constexpr int BUFFER_SIZE = 512;

BSS::HAL::ExtRS232PortC* terminalPort()
{
    // Each link is tested before the next is asked, so a missing sensor, configurator or interface
    // controller gives null.
    SensorImplC* sensor = SensorImplC::GetInstance();
    CCF::CommonConfiguratorC* configurator = sensor == nullptr ? nullptr : sensor->getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator == nullptr ? nullptr : configurator->getCommonInterfaceController();
    return interfaces == nullptr ? nullptr : interfaces->getApplDbgWriterPort();
}

} // namespace

void DbgPrintf(const char* format, ...)
{
    BSS::HAL::ExtRS232PortC* port = terminalPort();
    if (port == nullptr) {
        return;
    }
    char buffer[BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (wanted < 0) {
        SYS_panicRel("CPI::DbgPrintf format error", SYS_PANIC_TYPE, 0, 0, "CPI_Debug", __LINE__);
        return;
    }
    if (wanted >= BUFFER_SIZE) {
        SYS_panicRel("CPI::DbgPrintf buffer overflow", SYS_PANIC_TYPE, wanted, BUFFER_SIZE - 1, "CPI_Debug",
                     __LINE__);
    }
    // vsnprintf returns the length the whole text needs, not what it stored: for 600 the buffer
    // holds 511 characters and the terminator, so 511 are sent.
    const int length = wanted < BUFFER_SIZE ? wanted : BUFFER_SIZE - 1;
    // Debug output has no one to report a failed write to.
    (void)port->write(reinterpret_cast<const unsigned char*>(buffer), static_cast<unsigned short>(length));
}

} // namespace CPI
