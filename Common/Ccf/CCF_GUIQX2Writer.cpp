/*
 * Frames a screen message in a member buffer, with a running sequence byte ahead of the data, and
 * broadcasts it through the configurator's interface controller.
 */
#include "Ccf/CCF_GUIQX2Writer.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CCF {

namespace {
// Framing before the sequence byte: sync bytes, length and message id.
constexpr unsigned short BODY_OFFSET = 5;
} // namespace

// 5 bytes of framing, 1 sequence byte, 633 data bytes and 2 closing bytes make 641.
static_assert(GUIQX2WriterC::FRAME_SIZE == BODY_OFFSET + 1 + GUIQX2WriterC::MAX_DATA + 2, "one framed screen message");

long GUIQX2WriterC::write(const unsigned char* data, unsigned short length)
{
    // Held until the broadcast returns, because all callers share the one frame buffer and the
    // sequence counter.
    BSS::TSK::GuardC guard(m_lock);
    if (length > MAX_DATA) {
        return CPI::RC_NA;
    }
    // The number is used up even if sending fails below; after 255 it wraps to 0.
    m_frame[BODY_OFFSET] = m_uiSequence++;
    if (length > 0) {
        std::memcpy(m_frame + BODY_OFFSET + 1, data, length);
    }
    const uint16_t frameLength =
        CIO::QX2::wrapQX2Msg(MESSAGE_ID, -1, static_cast<unsigned short>(length + 1), FRAME_SIZE, m_frame);
    ITF::CommonInterfControllerC* interfaces =
        m_poConfigurator != nullptr ? m_poConfigurator->getCommonInterfaceController() : nullptr;
    if (frameLength == 0 || interfaces == nullptr) {
        return CPI::RC_NA;
    }
    return interfaces->broadcastRequest(m_frame, frameLength);
}

} // namespace CCF
