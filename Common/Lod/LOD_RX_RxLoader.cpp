/*
 * Sends one object to the receiver as a fixed sequence of messages, all built in m_buffer with
 * FRAME_BYTES left free in front. startLoader switches download mode on and sends start and
 * header, loadData collects chunks of any size into numbered blocks, and finishPhyObjLoad sends
 * the rest and closes the transfer. Block number and fill count carry over between these calls, so
 * they must come in that order. A failed message switches download mode off again.
 */
#include "Lod/LOD_RX_RxLoader.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"

#include <algorithm>
#include <cstring>

namespace LOD::RX {

namespace {
constexpr long MESSAGE_TIMEOUT_MS = 5000;
constexpr long FINISH_TIMEOUT_MS = 180000;
constexpr unsigned short START_RETRIES = 7;
constexpr unsigned short RETRIES = 2;
constexpr unsigned short COMMAND = RxLoaderC::FRAME_BYTES;
// Command at 5, block number at 6 to 9, data from 10: a full block of 500 bytes ends at 510,
// inside the 512-byte buffer.
constexpr unsigned short DATA_OFFSET = COMMAND + 1 + 4;

CDV::RxCommunicationControllerC* controllerOfCommonLoader()
{
    CommonLoaderC* loader = CommonLoaderC::getCommonLoaderInstance();
    return loader ? loader->getRxComController() : nullptr;
}
} // namespace

RxLoaderC::RxLoaderC() : RxLoaderC(30000) {}

RxLoaderC::RxLoaderC(unsigned long waitMs) : m_controller(controllerOfCommonLoader()), m_waitMs(waitMs) {}

long RxLoaderC::send(unsigned short length, long timeout, unsigned short retries)
{
    unsigned char status = 0;
    const long rc = m_controller->sendDownloadMsg(m_buffer, length, BUFFER_SIZE, timeout, &status, retries);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    return status == 0 ? CPI::RC_OK : CPI::RC_NOTOK;
}

long RxLoaderC::startLoader(const unsigned char*& header)
{
    if (!m_controller) {
        return CPI::RC_NOTOK;
    }
    // The base class takes the pointer by reference and can move it, so the start of the raw
    // header is kept for the copy below.
    const unsigned char* raw = header;
    long rc = LoaderC::startLoader(header);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    // Checked before download mode is entered, so there is nothing to undo; 504 bytes from offset
    // 6 also end at 510.
    if (m_CommonPhyHdr.uiHeaderLength > MAX_HEADER_LENGTH) {
        return CPI::RC_NOTOK;
    }
    m_controller->setDownloadMode(true);
    m_blockNumber = 1;
    m_waiting = 0;
    m_buffer[COMMAND] = CMD_START;
    rc = send(1, MESSAGE_TIMEOUT_MS, START_RETRIES);
    if (rc == CPI::RC_OK) {
        m_buffer[COMMAND] = CMD_HEADER;
        std::memcpy(&m_buffer[COMMAND + 1], raw, m_CommonPhyHdr.uiHeaderLength);
        rc = send(static_cast<unsigned short>(1 + m_CommonPhyHdr.uiHeaderLength), MESSAGE_TIMEOUT_MS, RETRIES);
    }
    if (rc != CPI::RC_OK) {
        m_controller->setDownloadMode(false);
    }
    return rc;
}

long RxLoaderC::sendData(unsigned short length)
{
    m_buffer[COMMAND] = CMD_DATA;
    for (unsigned i = 0; i < 4; ++i) {
        // Lowest byte first: block 300 (0x12C) goes out as 2C 01 00 00.
        m_buffer[COMMAND + 1 + i] = static_cast<unsigned char>(m_blockNumber >> (8 * i));
    }
    ++m_blockNumber;
    return send(static_cast<unsigned short>(1 + 4 + length), MESSAGE_TIMEOUT_MS, RETRIES);
}

long RxLoaderC::loadData(unsigned char* data, unsigned long length)
{
    if (!m_controller) {
        return CPI::RC_NOTOK;
    }
    while (length > 0) {
        // With 300 bytes waiting and 450 given, 200 complete a block that is sent, and 250 stay
        // waiting for the next call.
        const unsigned long n = std::min<unsigned long>(length, DATA_BYTES - m_waiting);
        std::memcpy(&m_buffer[DATA_OFFSET + m_waiting], data, n);
        m_waiting = static_cast<uint16_t>(m_waiting + n);
        data += n;
        length -= n;
        if (m_waiting == DATA_BYTES) {
            const long rc = sendData(m_waiting);
            m_waiting = 0;
            if (rc != CPI::RC_OK) {
                m_controller->setDownloadMode(false);
                return rc;
            }
        }
    }
    return CPI::RC_OK;
}

long RxLoaderC::finishPhyObjLoad()
{
    if (!m_controller) {
        return CPI::RC_NOTOK;
    }
    long rc = CPI::RC_OK;
    // The last, shorter block; nothing is waiting when the total was a multiple of 500.
    if (m_waiting > 0) {
        rc = sendData(m_waiting);
        m_waiting = 0;
    }
    if (rc == CPI::RC_OK) {
        m_buffer[COMMAND] = CMD_END_OF_DATA;
        rc = send(1, MESSAGE_TIMEOUT_MS, RETRIES);
    }
    if (rc == CPI::RC_OK) {
        m_buffer[COMMAND] = CMD_FINISH;
        // The answer to finish may take up to 180 seconds, against 5 for the other messages.
        rc = send(1, FINISH_TIMEOUT_MS, RETRIES);
    }
    m_controller->setDownloadMode(false);
    // The delay follows only a successful transfer, and a wait of 0 skips it.
    if (rc == CPI::RC_OK && m_waitMs != 0) {
        BSS::TSK::TaskC::delay(static_cast<long>(m_waitMs));
    }
    return rc;
}

} // namespace LOD::RX
