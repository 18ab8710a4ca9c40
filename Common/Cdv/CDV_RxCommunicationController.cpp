/*
 * Carries out single exchanges with a receiver board over QX2 messages. A settings, calibration,
 * version or language call hands exchange() a way to send; exchange() attaches a fresh processor
 * to the reader, sends, waits, and repeats while the answer is a rejection. The reader's callbacks
 * store the answer in the processor and signal the waiting caller, which then copies the result
 * out. Download blocks run their own loop, which also repeats after a time-out and passes the
 * board's status back. The mutex is held for the whole exchange, so reader and writer cannot
 * change in the middle of one.
 */
#include "Cdv/CDV_RxCommunicationController.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace CDV {

namespace {

constexpr unsigned char MSG_VERSION = 0x13;
constexpr unsigned char MSG_DOWNLOAD = 0xA1;
constexpr unsigned char MSG_SETTINGS = 0x9F;
constexpr unsigned char SUB_SETTINGS = 0x80;
constexpr unsigned char SUB_CALIBRATION = 0x81;
constexpr unsigned char SUB_LANGUAGE = 0x82;
constexpr unsigned char RATE_ONCE = 200;
constexpr unsigned char STATUS_REJECTED = 1;
constexpr long ANSWER_TIMEOUT_MS = 1000;
constexpr long VERSION_TIMEOUT_MS = 500;
constexpr int ATTEMPTS = 4;
// Header (sync, length, id, sub-id) and checksum around a body.
constexpr unsigned short FRAME_HEAD = 6;
// Six bytes in front of the body and two behind it: a settings body of the full 4088 bytes needs a
// buffer of 4096.
constexpr unsigned short FRAME_ROOM = 8;
// Message A1 is framed without a sub-id, so its body starts one byte earlier than in FRAME_HEAD.
constexpr unsigned short DOWNLOAD_BODY = 5;

// Version record: first byte at least 1, second 2; kinds by component code.
constexpr unsigned char RECORD_FORMAT = 2;
constexpr unsigned char COMPONENT_KIND_1 = 0x15;
constexpr unsigned char COMPONENT_KIND_2 = 0x16;

// A counted text: its length byte, then the text, cut to the room.
bool readText(const unsigned char*& at, const unsigned char* end, char (&text)[RxVersionInfoC::TEXT_LENGTH + 1])
{
    if (at >= end) {
        return false;
    }
    const unsigned short length = *at++;
    // Tested before the copy, because the length byte may claim more than the body still holds.
    if (end - at < length) {
        return false;
    }
    // A text of 120 bytes is cut to 100, yet `at` moves on by all 120 so that the next field is
    // still found.
    const unsigned short kept = std::min<unsigned short>(length, RxVersionInfoC::TEXT_LENGTH);
    std::memcpy(text, at, kept);
    text[kept] = '\0';
    at += length;
    return true;
}

} // namespace

void RxVersionInfoC::init()
{
    kind = 0;
    value0 = 0;
    text1[0] = '\0';
    text2[0] = '\0';
    value5 = 0;
}

void RxVersionInfoC::read(const unsigned char* body, unsigned short length)
{
    init();
    const unsigned char* at = body;
    const unsigned char* end = body + length;
    // Format bytes, a skipped byte, the component code, four numbers.
    if (length < 4 + 4 * 4 || at[0] < 1 || at[1] != RECORD_FORMAT) {
        return;
    }
    const unsigned char component = at[3];
    at += 4;
    const unsigned long first = BSS::BIO::inUint32_t(at);
    // The braces evaluate their elements from left to right, which keeps the three reads in the
    // order of the record.
    const SDI::VersionInfoC versions[] = {SDI::VersionInfoC(BSS::BIO::inUint32_t(at)),
                                          SDI::VersionInfoC(BSS::BIO::inUint32_t(at)),
                                          SDI::VersionInfoC(BSS::BIO::inUint32_t(at))};
    // Filled aside and assigned as a whole at the end, so a record that breaks off in its texts
    // leaves no half-read fields behind.
    RxVersionInfoC read;
    if (!readText(at, end, read.text1) || !readText(at, end, read.text2) || end - at < 2) {
        return; // a record cut short says nothing
    }
    read.value5 = BSS::BIO::inUint16_t(at);
    read.kind = component == COMPONENT_KIND_1 ? 1 : component == COMPONENT_KIND_2 ? 2 : 0;
    read.value0 = first;
    read.version1 = versions[0];
    read.version2 = versions[1];
    read.version3 = versions[2];
    *this = read;
}

RxXferProcC::RxXferProcC(CIO::QX2::RxHiReaderC* reader, unsigned char awaitedMsg, bool awaitingData,
                         unsigned char awaitedSub)
    : m_awaitedMsg(awaitedMsg), m_awaitingData(awaitingData), m_awaitedSub(awaitedSub)
{
    // Attached only after the members have their values, because the reader's thread may call back
    // at once.
    attachToReader(reader);
}

RxXferProcC::~RxXferProcC()
{
    detachFromReader();
}

void RxXferProcC::answered(unsigned char status)
{
    // The exchange sets the flag and tests it in one step, so a second answer can neither change
    // the status nor signal again.
    if (m_done.exchange(true)) {
        return; // one answer per exchange
    }
    // The status is stored before m_awaitingData is cleared, since getAccRejStatus() reports 0
    // until then; the signal comes last so that the woken caller finds both in place.
    m_accRejStatus = status;
    m_awaitingData = false;
    signal();
}

void RxXferProcC::procFF(const CIO::QX2::MsgFFT& msg)
{
    // While data is awaited an acknowledgement does not end the wait; only the data message does.
    if (!m_awaitingData && msg.uiMsgId == m_awaitedMsg) {
        answered(msg.uiCode);
    }
}

void RxXferProcC::procA1(const CIO::QX2::MsgA1T& msg)
{
    // An acknowledgement of another block, such as a late one for the block before, is passed
    // over.
    if (m_awaitedMsg == MSG_DOWNLOAD && msg.uiRequest == m_awaitedSub) {
        answered(msg.uiCode);
    }
}

void RxXferProcC::proc9F80(const unsigned char* data, unsigned short length)
{
    if (m_awaitingData && m_awaitedMsg == MSG_SETTINGS && !m_done) {
        // Settings that cannot be decoded count as a rejection, which makes exchange() ask for
        // them again.
        const bool read = m_settings.deserializeFromBuffer(length, data) == CPI::RC_OK;
        answered(read ? 0 : STATUS_REJECTED);
    }
}

void RxXferProcC::proc13(const unsigned char* data, unsigned short length)
{
    // Once answered, m_version is left alone, because the caller may be copying it. A body that is
    // not of the record's form still answers with 0, so the caller gets RC_OK and a kind of 0.
    if (m_awaitingData && m_awaitedMsg == MSG_VERSION && !m_done) {
        m_version.read(data, length);
        answered(0);
    }
}

void RxCommunicationControllerC::setRxReaderEncoder(CIO::QX2::RxHiReaderC* reader, BSS::BIO::WriterC* writer)
{
    // Waits for a running exchange to end, so that its processor can still detach from the reader
    // it joined.
    BSS::TSK::GuardC guard(m_mutex);
    m_reader = reader;
    m_writer = writer;
}

void RxCommunicationControllerC::setDownloadMode(bool on)
{
    m_downloadMode = on;
    // Without a controller only the flag is kept; one that is connected later is not told of it.
    if (m_interfController != nullptr) {
        m_interfController->disableTerminalTimout(m_portNo, on);
    }
}

template <class SendT>
long RxCommunicationControllerC::exchange(SendT send, unsigned char awaitedMsg, bool awaitingData, long timeout,
                                          int attempts, std::unique_ptr<RxXferProcC>& processor)
{
    if (m_interfController == nullptr || m_reader == nullptr || m_writer == nullptr) {
        return CPI::RC_NOTOK;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The processor joins the reader before anything is sent, or a quick answer would be
        // missed. On a repeat the new processor is built before the assignment destroys the old
        // one.
        processor = std::make_unique<RxXferProcC>(m_reader, awaitedMsg, awaitingData, 0);
        if (send() != CPI::RC_OK || processor->wait(timeout) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        // Only a status of 1 leads to another attempt; any other status ends the exchange with
        // RC_OK. Four rejections in a row give RC_NOTOK.
        if (processor->getAccRejStatus() != STATUS_REJECTED) {
            return CPI::RC_OK;
        }
    }
    return CPI::RC_NOTOK;
}

long RxCommunicationControllerC::write9F(unsigned char sub, const unsigned char* body, unsigned short length)
{
    // Built anew for each attempt, since the framing works in place. The one-byte calibration body
    // gives 9 bytes, with the body at byte 6.
    std::vector<unsigned char> frame(FRAME_ROOM + length);
    std::memcpy(frame.data() + FRAME_HEAD, body, length);
    const unsigned short framed = CIO::QX2::wrapQX2Msg(MSG_SETTINGS, sub, length,
                                                       static_cast<unsigned short>(frame.size()), frame.data());
    return framed == 0 ? CPI::RC_NA : m_writer->write(frame.data(), framed);
}

long RxCommunicationControllerC::requestOnce(unsigned char id, unsigned char sub)
{
    return CIO::QX2::QX2HiEncoderC(m_writer).requestMessage(id, RATE_ONCE, sub, 0, 0, 0, 0);
}

long RxCommunicationControllerC::getRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Declared after the guard and so destroyed before it: the processor leaves the reader while
    // the mutex is still held.
    std::unique_ptr<RxXferProcC> processor;
    const long result = exchange([&] { return requestOnce(MSG_SETTINGS, SUB_SETTINGS); }, MSG_SETTINGS, true,
                                 ANSWER_TIMEOUT_MS, ATTEMPTS, processor);
    if (result == CPI::RC_OK) {
        settings = processor->getSettings();
    }
    return result;
}

long RxCommunicationControllerC::setRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings)
{
    unsigned char body[MAX_SETTINGS_BODY];
    unsigned short length = sizeof body;
    // `length` goes in as the buffer's size and serves afterwards as the length of the body to
    // send. Failing here costs no wait for the mutex.
    if (settings.serialize2Buffer(length, body) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    std::unique_ptr<RxXferProcC> processor;
    return exchange([&] { return write9F(SUB_SETTINGS, body, length); }, MSG_SETTINGS, false, ANSWER_TIMEOUT_MS,
                    ATTEMPTS, processor);
}

long RxCommunicationControllerC::sendCalibrationMsg()
{
    const unsigned char body[] = {0};
    BSS::TSK::GuardC guard(m_mutex);
    std::unique_ptr<RxXferProcC> processor;
    return exchange([&] { return write9F(SUB_CALIBRATION, body, sizeof body); }, MSG_SETTINGS, false,
                    ANSWER_TIMEOUT_MS, ATTEMPTS, processor);
}

long RxCommunicationControllerC::getRxVersionInfo(RxVersionInfoC& info)
{
    BSS::TSK::GuardC guard(m_mutex);
    std::unique_ptr<RxXferProcC> processor;
    const long result = exchange([&] { return requestOnce(MSG_VERSION, 0); }, MSG_VERSION, true, VERSION_TIMEOUT_MS,
                                 1, processor);
    if (result == CPI::RC_OK) {
        info = processor->getVersion();
    }
    return result;
}

long RxCommunicationControllerC::setLanguageToRx(const char* path, const char* name, unsigned char flag)
{
    if (path == nullptr || name == nullptr || std::strlen(path) > MAX_LANGUAGE_TEXT ||
        std::strlen(name) > MAX_LANGUAGE_TEXT) {
        return CPI::RC_IVPARAM;
    }
    // 0, the path's length with its NUL, the path, the name's likewise, the
    // flag.
    std::vector<unsigned char> body{0};
    // Path "ab", name "c" and flag 1 give 0, 3, 'a', 'b', 0, 2, 'c', 0, 1. The limit of 100
    // characters keeps each length, at most 101 with the NUL, within its one byte.
    for (const char* text : {path, name}) {
        const std::size_t size = std::strlen(text) + 1;
        body.push_back(static_cast<unsigned char>(size));
        body.insert(body.end(), text, text + size);
    }
    body.push_back(flag);
    BSS::TSK::GuardC guard(m_mutex);
    std::unique_ptr<RxXferProcC> processor;
    return exchange([&] { return write9F(SUB_LANGUAGE, body.data(), static_cast<unsigned short>(body.size())); },
                    MSG_SETTINGS, false, ANSWER_TIMEOUT_MS, ATTEMPTS, processor);
}

long RxCommunicationControllerC::sendDownloadMsg(unsigned char* message, unsigned short length, unsigned short size,
                                                 long timeout, unsigned char* status, unsigned short retries)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_interfController == nullptr || m_reader == nullptr) {
        return CPI::RC_NOTOK;
    }
    // The size test also guards the read of the block code at byte 5 below.
    if (message == nullptr || length == 0 || size <= DOWNLOAD_BODY) {
        return CPI::RC_NA;
    }
    const unsigned char block = message[DOWNLOAD_BODY];
    long result = CPI::RC_TIME_OUT;
    // With `retries` 0 the block is sent once. A failed write ends the loop at once; only
    // time-outs and rejections use up attempts.
    for (unsigned attempt = 0; attempt <= retries; ++attempt) {
        const unsigned short framed = CIO::QX2::wrapQX2Msg(MSG_DOWNLOAD, -1, length, size, message);
        if (framed == 0) {
            return CPI::RC_NA;
        }
        if (m_writer == nullptr) {
            return CPI::RC_NA;
        }
        // Lives for one attempt and is attached before the write. As each attempt awaits the same
        // block code, a late acknowledgement of an earlier attempt is accepted too.
        RxXferProcC processor(m_reader, MSG_DOWNLOAD, false, block);
        result = m_writer->write(message, framed);
        if (result != CPI::RC_OK) {
            return result;
        }
        if (processor.wait(timeout) != CPI::RC_OK) {
            // If this was the last attempt, the caller gets RC_TIME_OUT, while `*status` may still
            // hold the rejection of an earlier one.
            result = CPI::RC_TIME_OUT;
            continue;
        }
        const unsigned char answer = processor.getAccRejStatus();
        if (status != nullptr) {
            *status = answer;
        }
        // A block rejected on every attempt also returns RC_OK, so the caller must look at the
        // status to tell whether it was taken.
        result = CPI::RC_OK;
        if (answer != STATUS_REJECTED) {
            break;
        }
    }
    return result;
}

} // namespace CDV
