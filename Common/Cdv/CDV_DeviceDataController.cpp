/*
 * Holds the latest ASCII input record, stored and copied out under one mutex so that a reader
 * never gets a mix of two.
 */
#include "Cdv/CDV_DeviceDataController.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV {

DeviceDataControllerC::DeviceDataControllerC() : m_asciiInput{} {}

long DeviceDataControllerC::newAsciiInputData(const ASC::AsciiInputDataT& record, unsigned char value)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_asciiInput = record;
    m_asciiInputSubject.notify(record.source, value);
    return CPI::RC_OK;
}

long DeviceDataControllerC::getAsciiInputData(ASC::AsciiInputDataT& record)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Before any input this is the value-initialised record, still with RC_OK.
    record = m_asciiInput;
    return CPI::RC_OK;
}

} // namespace CDV
