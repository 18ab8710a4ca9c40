/*
 * Logs correction frames inside QX2 frames, CMR and RTCM 3 without their outer framing and RTCM 2
 * as it is. The write() calls are given the length, while the proc calls work it out from the
 * frame; both end in the same wrap method.
 */
#include "Cio/Cio_Log/CIO_LOGGER_CIOFileLogger.h"

#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"

namespace CIO::LOGGER {

// A frame too short to carry its framing bytes is not logged.
void CIOFileLoggerC::wrapCMR(const unsigned char* bytes, unsigned short length)
{
    if (length > 3) {
        // A 16-byte packet logs the 13 bytes from index 1.
        wrapInQX2(CMR_ID, bytes + 1, static_cast<unsigned short>(length - 3));
    }
}

void CIOFileLoggerC::wrapRTCM2(const unsigned char* bytes, unsigned short length)
{
    wrapInQX2(RTCM2_ID, bytes, length);
}

void CIOFileLoggerC::wrapRTCM3(const unsigned char* bytes, unsigned short length)
{
    if (length > 4) {
        wrapInQX2(RTCM3_ID, bytes + 1, static_cast<unsigned short>(length - 4));
    }
}

long CMRWriteWrapperC::write(const unsigned char* data, unsigned short length)
{
    m_logger.wrapCMR(data, length);
    return 0;
}

void CMRWriteWrapperC::procCMR(const unsigned char* packet)
{
    // Four bytes up to the length byte and two behind the data make the 6.
    m_logger.wrapCMR(packet, static_cast<unsigned short>(packet[3] + 6));
}

long RTCM2WriteWrapperC::write(const unsigned char* data, unsigned short length)
{
    m_logger.wrapRTCM2(data, length);
    return 0;
}

void RTCM2WriteWrapperC::procRTCM2(const unsigned char* frame)
{
    m_logger.wrapRTCM2(frame, CIO::RTCM2::frameLength(frame));
}

long RTCM3WriteWrapperC::write(const unsigned char* data, unsigned short length)
{
    m_logger.wrapRTCM3(data, length);
    return 0;
}

void RTCM3WriteWrapperC::procRTCM3(const unsigned char* frame)
{
    // Three bytes before the payload and three of CRC: a payload of 19 gives 25, of which 21 are
    // logged.
    m_logger.wrapRTCM3(frame, static_cast<unsigned short>(CIO::RTCM3::payloadLength(frame) + 6));
}

} // namespace CIO::LOGGER
