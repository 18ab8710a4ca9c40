/*
 * Codes a reply into a member buffer and passes it to the port in one write.
 */
#include "Cio/Cio_Com/CIO_COM_RawEncoder.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CIO::COM {

long RawEncoderC::procReply(const unsigned char* bytes, unsigned short length)
{
    m_length = 0;
    for (unsigned short i = 0; i < length; ++i) {
        // Checked before each byte: at 1019 an escape pair makes 1021, and CR and LF 1023, still
        // within 1024.
        if (m_length >= CAPACITY - 4) {
            return CPI::RC_NOMEMORY;
        }
        const unsigned char b = bytes[i];
        if (m_binary && (b == ESCAPE || b == CR)) {
            m_output[m_length++] = ESCAPE;
            m_output[m_length++] = b == ESCAPE ? ESCAPE : ESCAPED_CR;
        } else {
            m_output[m_length++] = b;
        }
    }
    // The length test keeps bytes[0] from being read in an empty reply, which still gets its
    // terminator.
    if (!(m_binary && length > 0 && bytes[0] == SINGLE_BYTE_PACKET)) {
        m_output[m_length++] = CR;
        if (m_terminateWithLf) {
            m_output[m_length++] = LF;
        }
    }
    if (m_port == nullptr) {
        SYS_PANIC("m_poWritePort != 0:%lx, %lx", 0, 0);
        return CPI::RC_NOTOK;
    }
    return m_port->write(m_output, m_length);
}

} // namespace CIO::COM
