/*
 * Sets up the AT device engine with the module's commands and adds the search for remote devices.
 * A search runs as one long request: getRemoteDevices points m_searchResults at the caller's list,
 * the count line sets m_devicesExpected, and each entry line lowers it until zero ends the
 * request. The lines are judged on the port's reader task while the requester waits with the
 * device mutex held.
 */
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"

#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Cdv/Cdv_Com/CDV_COM_DeviceTrace.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace CDV::COM {

namespace {

constexpr char MODULE_ESCAPE[] = "///";
constexpr char CONNECT_COMMAND[] = "AT*ADWDRP=0,^#,3,0,\"\",1\r";
constexpr char DATA_MODE_COMMAND[] = "AT*ADDM\r";
constexpr char SEARCH_COMMAND[] = "AT*AGDD=2,8\r";

} // namespace

Bluetooth1C::Bluetooth1C(InBetweenPortC* port, unsigned short portNumber) : CDDeviceBaseC(port)
{
    addControlTask(portNumber, STEP_INTERVAL_MS);
    m_goOnlineAfterConnect = true;
    m_autoConnect = true;
    std::strcpy(m_preConnectCommand, MODULE_ESCAPE);
    std::strcpy(m_connectCommand, CONNECT_COMMAND);
    std::strcpy(m_escapeCommand, MODULE_ESCAPE);
    std::strcpy(m_dataModeCommand, DATA_MODE_COMMAND);
}

Bluetooth1C::~Bluetooth1C()
{
    // The control task's requests end in this class's handleReplyLine, so the task has to be gone
    // before this part of the object is.
    stopControlTask();
}

CDDeviceBaseC::PhoneStatusT Bluetooth1C::getState()
{
    const PhoneStatusT state = CDDeviceBaseC::getState();
    return state == DATAMODE && !m_ignoreDcd && !m_carrierSeen ? READY : state;
}

long Bluetooth1C::handleReplyLine(char* line, unsigned short length)
{
    const std::string_view text(line, length);
    bluetoothTrace().logPrintf("bluereply: (%d) %.*s\n", length, static_cast<int>(length), line);
    deviceTrace().logPrintf("bluereply: (%d) %.*s\n", length, static_cast<int>(length), line);
    if (text.starts_with("OK")) {
        // With "*AGDD:2" the count is 2, so an OK after it goes on waiting; the second "*AGDDE:"
        // line brings the count to 0 and ends the search.
        return m_devicesExpected == 0 ? CPI::RC_OK : CPI::RC_TIME_OUT;
    }
    if (text.starts_with("ERROR")) {
        return CPI::RC_NA;
    }
    if (text.starts_with("*AGDDE:")) {
        // The copy stops at the line's end, so the parser cannot read on into later text in the
        // buffer.
        return judgeSearchEntry(std::string(text.substr(7)).c_str());
    }
    if (text.starts_with("*AGDD:")) {
        return judgeSearchCount(std::string(text.substr(6)).c_str());
    }
    return CPI::RC_TIME_OUT; // "*ADCP:" and anything else: go on waiting
}

long Bluetooth1C::judgeSearchCount(const char* text)
{
    if (m_searchResults == nullptr || m_devicesExpected != 0) {
        return CPI::RC_NA;
    }
    m_devicesExpected = static_cast<unsigned short>(std::strtoul(text, nullptr, 10));
    return m_devicesExpected == 0 ? CPI::RC_OK : CPI::RC_TIME_OUT;
}

long Bluetooth1C::judgeSearchEntry(const char* text)
{
    if (m_searchResults == nullptr || m_devicesExpected == 0) {
        return CPI::RC_NA;
    }
    // One converted field is enough: an entry without a readable name is listed with an empty one.
    // An entry without an address is not listed but still counted, or the search would wait for it
    // until the time-out.
    DevNameAddressPairT found{};
    char address[256] = {};
    long unused = 0;
    // The address field is read in full and cut to the record's room.
    if (std::sscanf(text, "%255[^,],%*[^,],%ld,\"%16[^\"]", address, &unused, found.name) >= 1) {
        std::snprintf(found.address, sizeof found.address, "%s", address);
        m_searchResults->push_back(found);
    }
    --m_devicesExpected;
    return m_devicesExpected == 0 ? CPI::RC_OK : CPI::RC_TIME_OUT;
}

long Bluetooth1C::getRemoteDevices(std::vector<DevNameAddressPairT>& devices)
{
    devices.clear();
    BSS::TSK::GuardC guard(m_mutex);
    // The base version is asked on purpose: the override may report READY for a module in data
    // mode, and the switch to command mode would be left out.
    if (CDDeviceBaseC::getState() == DETECTION || isStopRequested()) {
        return CPI::RC_NOTOK;
    }
    const bool wasDataMode = CDDeviceBaseC::getState() == DATAMODE;
    if (wasDataMode) {
        const long switched = toCommandMode();
        if (switched != CPI::RC_OK) {
            return switched;
        }
    }
    m_searchResults = &devices;
    m_devicesExpected = 0;
    BSS::BIO::SimpleBufferC reply(SEARCH_REPLY_SIZE);
    const long result = request(SEARCH_COMMAND, SEARCH_TIMEOUT_MS, &reply);
    // The request has withdrawn its collector by now, so no late line can still reach the caller's
    // list.
    m_searchResults = nullptr;
    const long back = wasDataMode ? backToDataMode() : CPI::RC_OK;
    return result != CPI::RC_OK ? result : back;
}

} // namespace CDV::COM
