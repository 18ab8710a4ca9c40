/*
 * Takes the frames of a recorded log one at a time and feeds them to the reader of their kind. The
 * port drives the decoder, the decoder calls procQX2, and procMsg sorts the frames by message id.
 * Time stamps go through handleTime, which sets the firmware clock, waits in paced mode and opens
 * the start gate. The mask holds both the options and the gate, so clearing its WAIT_FOR_START bit
 * changes what later frames may pass.
 */
#include "Qmn/QMN_DBG_ReplayDispatcher.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

#include <algorithm>
#include <cstring>

namespace QMN::DBG {

namespace {

constexpr unsigned char MSG_RTCM2 = 15;
constexpr unsigned char MSG_MEASUREMENT = 13;
constexpr unsigned char MSG_TIME = 22;
constexpr unsigned char MSG_LOG = 0xB1;
constexpr unsigned char LOG_WRAPPED_QX2 = 1;
constexpr unsigned char LOG_TIME_STAMP = 2;
constexpr unsigned char MSG_CMR = 0xC1;
constexpr unsigned char MSG_RTCM3 = 0xC3;
constexpr unsigned char MSG_FF = 0xFF;

// The buffers hold the offset, the largest data part and room for a trailer: 4 + 255 + 2 = 261
// here and 3 + 1023 + 3 = 1029 for RTCM 3.
constexpr unsigned short CMR_BUFFER = 261;
constexpr unsigned short RTCM3_BUFFER = 1029;
constexpr unsigned short RTCM3_MAX_LENGTH = 1023;
constexpr unsigned short CMR_DATA_OFFSET = 4;
constexpr unsigned short RTCM3_PAYLOAD_OFFSET = 3;

// L: the offset of the checksum, so the frame's bytes before it.
unsigned short frameLength(const unsigned char* frame)
{
    const unsigned char* c = frame + 2;
    return BSS::BIO::inUint16_t(c);
}

// Milliseconds of week, then week, little-endian.
BSS::TIM::GpsC timeAt(const unsigned char* bytes)
{
    const unsigned char* c = bytes;
    const uint32_t ms = BSS::BIO::inUint32_t(c);
    const uint16_t week = BSS::BIO::inUint16_t(c);
    return BSS::TIM::GpsC(week, ms);
}

// RTCM 2 types that pass while the replay waits for its start time.
bool passesGatedRTCM2(unsigned char type)
{
    return type == 3 || type == 22;
}

// CMR messages that pass while the replay waits: by the type in the top
// three bits of the second data byte.
bool passesGatedCMR(unsigned char second)
{
    // 0x20 is type 1 and passes. 0xE4 is type 7 with 1 in the next three bits and passes too,
    // while 0xE0 has 0 there and is held back.
    const unsigned type = second >> 5;
    return type == 1 || type == 2 || (type == 7 && ((second >> 2) & 0x07) == 1);
}

} // namespace

ReplayDispatcherC::ReplayDispatcherC(BSS::BIO::ReaderC* port, BSS::HAL::ReaderTaskC* readerTask, unsigned long mask,
                                     const BSS::TIM::GpsC& start)
    : m_port(port), m_readerTask(readerTask), m_start(start), m_mask(mask)
{
    // The chain from port to decoder to dispatcher is complete before the reader task joins as a
    // component. Either pointer may be null and is then left out.
    m_decoder.attach(this);
    if (m_port) {
        m_port->attach(&m_decoder);
    }
    if (m_readerTask) {
        addComponent(m_readerTask.get());
    }
}

// Undoes the constructor backwards. The reader task is deleted before the port it was made with,
// and both are gone before the decoder lets go of this object.
ReplayDispatcherC::~ReplayDispatcherC()
{
    if (m_readerTask) {
        removeComponent(m_readerTask.get());
    }
    if (m_port) {
        m_port->detach(&m_decoder);
    }
    m_readerTask.reset();
    m_port.reset();
    m_decoder.detach(this);
}

void ReplayDispatcherC::procMsg(const unsigned char* frame)
{
    const unsigned short length = frameLength(frame);
    // The length leaves out the two checksum bytes, so the shortest whole frame has
    // MIN_FRAME_LENGTH - 2.
    if (length < CIO::QX2::MIN_FRAME_LENGTH - 2) {
        return;
    }
    switch (frame[4]) {
    case MSG_RTCM2:
        // The RTCM 2 frame's own length must lie inside this frame.
        if (length > 10 && CIO::RTCM2::frameLength(frame + 5) <= length - 5 &&
            (!isGated() || passesGatedRTCM2(frame[6] >> 2))) {
            m_rtcm2Reader.provideRTCM2(frame + 5);
        }
        return;
    case MSG_LOG:
        if (length > 5 && frame[5] == LOG_WRAPPED_QX2) {
            // The wrapped frame must lie inside this one and be sound.
            const unsigned char* inner = frame + 6;
            // With an outer length of 30, 24 bytes remain from offset 6, so the inner length may
            // be 22 at most, its two checksum bytes included. Asking for 11 first makes the inner
            // sync, length and id readable.
            if ((m_mask & DROP_WRAPPED_QX2) == 0 && length >= 6 + 5 && inner[0] == CIO::QX2::SYNC1 &&
                inner[1] == CIO::QX2::SYNC2 && frameLength(inner) + 2u <= length - 6u &&
                CIO::QX2::isCorrectQX2(inner)) {
                // Goes to forward and not back to procMsg, so a wrapped frame is not unwrapped a
                // second time.
                forward(inner);
            }
        } else if (length >= 12 && frame[5] == LOG_TIME_STAMP) {
            handleTime(timeAt(frame + 6));
        }
        return;
    case MSG_CMR:
        handleCMR(frame, length);
        return;
    case MSG_RTCM3:
        handleRTCM3(frame, length);
        return;
    case MSG_FF:
        if ((m_mask & DROP_MSG_FF) == 0) {
            forward(frame);
        }
        return;
    default:
        forward(frame);
    }
}

void ReplayDispatcherC::forward(const unsigned char* frame)
{
    const unsigned short length = frameLength(frame);
    const unsigned char id = frame[4];
    // The time takes six bytes, from offset 8 or 5, hence the minimum lengths 14 and 11. Shorter
    // frames of these ids, and all other ids, go on without touching the clock or the gate.
    if ((id == MSG_MEASUREMENT && length >= 14) || (id == MSG_TIME && length >= 11)) {
        handleTime(timeAt(frame + (id == MSG_MEASUREMENT ? 8 : 5)));
        // Asked only after handleTime, which may just have opened the gate: the frame that reaches
        // the start time is itself delivered.
        if (!isGated()) {
            m_qx2Reader.provideQX2(frame);
        }
        return;
    }
    m_qx2Reader.provideQX2(frame);
}

void ReplayDispatcherC::handleTime(const BSS::TIM::GpsC& time)
{
    const unsigned long mask = m_mask;
    const bool gated = (mask & WAIT_FOR_START) != 0;
    const bool paced = (mask & MODE_MASK) == MODE_PACED;
    if (m_started && !gated && paced) {
        // A stamp 1000 ms ahead of the clock waits one second. A gap of 60 s waits only
        // MAX_PACING_WAIT_MS, 5 s, and the clock then jumps. A stamp in the past is set at once.
        const int64_t ahead = time.getTotalMs() - BSS::TIM::GpsC::getCurrentTime().getTotalMs();
        if (ahead > 0) {
            BSS::TSK::TaskC::delay(static_cast<long>(std::min<int64_t>(ahead, MAX_PACING_WAIT_MS)));
        }
        time.makeToCurrentTime();
        m_started = true;
        return;
    }
    // The first stamp is set without waiting, as the clock has no relation to the log yet. Until
    // the gate opens, paced mode runs at full speed too: mask 0x11 becomes 0x01 at the start time,
    // and pacing begins with the next stamp.
    time.makeToCurrentTime();
    m_started = true;
    if (gated || !paced) {
        // Refused under overflow, this step's wake-up is lost; the next step
        // wakes the orbit task again.
        (void)POS_CTL_WakeupOrbitTask();
    }
    if (gated && !(time < m_start)) {
        m_mask &= ~WAIT_FOR_START;
    }
}

void ReplayDispatcherC::handleCMR(const unsigned char* frame, unsigned short length)
{
    // Header byte, length, data; the data must lie inside the frame.
    if (length < 8 || frame[7] > length - 8) {
        return;
    }
    const unsigned char dataLength = frame[7];
    // The type sits in the second data byte, so a gated message with fewer than two data bytes
    // cannot be judged and is dropped.
    if (isGated() && (dataLength < 2 || !passesGatedCMR(frame[9]))) {
        return;
    }
    unsigned char packet[CMR_BUFFER];
    std::memcpy(packet + CMR_DATA_OFFSET, frame + 8, dataLength);
    if (CIO::CMR::wrapCMRMsg(frame[6], dataLength, sizeof packet, packet) != 0) {
        m_cmrReader.provideCMR(packet);
    }
}

void ReplayDispatcherC::handleRTCM3(const unsigned char* frame, unsigned short length)
{
    if (length < 7) {
        return;
    }
    const unsigned char* c = frame + 5;
    const uint16_t word = BSS::BIO::inBEUint16_t(c);
    // The low ten bits are the payload length and the upper six go to the wrapper: 0x0413 gives 19
    // and 1. Those 19 bytes need a frame length of at least 26.
    const unsigned short payloadLength = std::min<unsigned short>(word & 0x3FF, RTCM3_MAX_LENGTH);
    if (payloadLength > length - 7) {
        return; // claims more than the frame holds
    }
    unsigned char message[RTCM3_BUFFER];
    std::memcpy(message + RTCM3_PAYLOAD_OFFSET, frame + 7, payloadLength);
    if (CIO::RTCM3::wrapRTCM3Msg(static_cast<unsigned char>(word >> 10), payloadLength, sizeof message, message) != 0) {
        m_rtcm3Reader.provideRTCM3(message);
    }
}

} // namespace QMN::DBG
