/*
 * Checks and stores the gateway settings on top of the serial ones: overlong texts are reported
 * and cut, unknown selections read as none, and one method passes all the fields through the
 * archive.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateDevData.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_RecordArchive.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <cstring>

namespace CCF::ITF {

RelaygateDevDataC::eRelaygateSelection RelaygateDevDataC::getSelection() const
{
    return m_selection > SELECTION_STATION_NUMBER ? SELECTION_NONE : static_cast<eRelaygateSelection>(m_selection);
}

void RelaygateDevDataC::setPhoneNumber(const char* number)
{
    // strnlen stops at the buffer size: 30 characters pass, 31 raise the panic.
    if (strnlen(number, PHONE_NUMBER_SIZE) >= PHONE_NUMBER_SIZE) {
        SYS_PANIC("strlen(pszPhoneNumber) < CDV::COM::RelaygateControllerC::CDV_COM_RGW_TEXTPARAM_LEN", 0, 0);
    }
    OS::copyText(m_phoneNumber, number);
}

void RelaygateDevDataC::setServerAdress(const char* address)
{
    if (strnlen(address, SERVER_ADDRESS_SIZE) >= SERVER_ADDRESS_SIZE) {
        SYS_PANIC("strlen(pszServerAdress) < CDV::COM::RelaygateControllerC::CDV_COM_RGW_SERVERADDR_LEN", 0, 0);
    }
    OS::copyText(m_serverAddress, address);
}

long RelaygateDevDataC::fields(RecordArchiveC& archive)
{
    // The base class's fields go first; reordering the calls below would change the record layout.
    return block(archive, RS232DevDataC::fields(archive), 1, [&] {
        archive.field(m_selection);
        archive.field(m_frequency);
        archive.field(m_stationNumber);
        archive.field(m_profile);
        archive.text(m_phoneNumber);
        archive.text(m_serverAddress);
    });
}

} // namespace CCF::ITF
