/*
 * Sends each request back through the encoder; a missing encoder counts as RC_NOTOK and ends in
 * SYS_PANIC, as a failed reply does.
 */
#include "Cio/Cio_Com/CIO_COM_RawConsumer.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cio/Cio_Com/CIO_COM_RawEncoder.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CIO::COM {

void RawConsumerC::procRequest(const unsigned char* bytes, unsigned short length)
{
    const long rc = m_encoder != nullptr ? m_encoder->procReply(bytes, length) : CPI::RC_NOTOK;
    if (rc != CPI::RC_OK) {
        SYS_PANIC("RetCode == RC_OK:%lx, %lx", rc, 0);
    }
}

} // namespace CIO::COM
