/*
 * Gathers the bytes of one reply in a fixed buffer, cuts them into lines at CR LF and has the
 * device judge them until there is a verdict. Bytes come in through procReadData, judgeLines hands
 * the lines to handleReplyLine, and m_status stays RC_TIME_OUT until a line is decided or the
 * buffer is full. The requester waits meanwhile and is woken by signal.
 */
#include "Cdv/Cdv_Com/CDV_COM_AtProc.h"

#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_DeviceTrace.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace CDV::COM {

AtProcC::AtProcC(CDDeviceBaseC* device, BSS::BIO::SimpleBufferC* reply)
    : m_device(device), m_status(CPI::RC_TIME_OUT)
{
    if (reply == nullptr || reply->getSize() == 0) {
        m_ownBuffer = std::make_unique<BSS::BIO::SimpleBufferC>(CDDeviceBaseC::REPLY_SIZE);
        reply = m_ownBuffer.get();
    }
    m_text = reinterpret_cast<char*>(reply->getBuffer());
    m_size = reply->getSize();
    m_text[0] = '\0';
    updateLimits();
}

AtProcC::~AtProcC() = default;

void AtProcC::updateLimits()
{
    const int room = m_size - 1 - m_fill;
    m_readLimits = BSS::BIO::ReadLimitsC(static_cast<short>(std::clamp(room, 1, 0x7FFF)), -1);
}

void AtProcC::procReadData(const unsigned char* data, unsigned short length)
{
    if (m_status != CPI::RC_TIME_OUT) {
        return; // answered: later bytes belong to no one
    }
    // One byte stays reserved for the terminator: a buffer of 256 keeps at most 255 bytes of text.
    const unsigned short room = static_cast<unsigned short>(m_size - 1 - m_fill);
    const unsigned short taken = std::min(room, length);
    std::memcpy(m_text + m_fill, data, taken);
    m_fill = static_cast<unsigned short>(m_fill + taken);
    m_text[m_fill] = '\0';
    updateLimits();
    if (m_device->traces(RS232ControllerC::DEBUG_REPLY)) {
        std::printf("AtProc: <%s>\n", m_device->m_secretRequest ? "(secret)" : m_text);
    }
    // Judged before the check for a full buffer, so an accepted line that ends on the last free
    // byte still succeeds.
    judgeLines();
    if (m_status == CPI::RC_TIME_OUT && m_fill >= m_size - 1) {
        // The reply does not fit: cut, and the request fails.
        deviceTrace().logPrintf("devreply: cut after %u bytes\n", static_cast<unsigned>(m_fill));
        m_status = CPI::RC_NOTOK;
    }
    if (m_status != CPI::RC_TIME_OUT) {
        signal();
    }
}

void AtProcC::judgeLines()
{
    while (m_status == CPI::RC_TIME_OUT) {
        char* cr = static_cast<char*>(std::memchr(m_text + m_scan, '\r', m_fill - m_scan));
        if (cr == nullptr) {
            m_scan = m_fill;
            return;
        }
        const unsigned short at = static_cast<unsigned short>(cr - m_text);
        if (at + 1 >= m_fill) {
            m_scan = at; // the next byte decides
            return;
        }
        if (cr[1] != '\n') {
            // A lone carriage return (an echoed command) joins the lines.
            *cr = '#';
            m_scan = static_cast<unsigned short>(at + 1);
            continue;
        }
        ++m_lineCount;
        char* line = m_text + m_lineStart;
        const unsigned short lineLength = static_cast<unsigned short>(at + 2 - m_lineStart);
        m_lineStart = m_scan = static_cast<unsigned short>(at + 2);
        if (m_lineCount >= 2 && lineLength > 2) {
            m_status = m_device->handleReplyLine(line, lineLength);
        }
    }
}

} // namespace CDV::COM
