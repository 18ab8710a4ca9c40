/*
 * Turns a raw byte stream into checked text sentences and routes their contents to a controller.
 * Bytes collect in one NUL-terminated buffer: takeBytes appends them, scanSentences cuts out
 * sentences and verifies their checksum, and processSentence picks the handler by the type field.
 * What the handler returns becomes m_result, where RC_TIME_OUT means still open. One processor
 * runs on whatever the result; the other serves a single request, stops at its first final result
 * and then signals. m_fill and m_scanPosition describe the buffer together, so whoever drops bytes
 * must also set the scan position.
 */
#include "Cdv/Cdv_Com/CDV_COM_RelaygateProc.h"

#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace CDV::COM {

namespace {

constexpr char SENTENCE_START = '$';
constexpr char CHECKSUM_MARK = '*';
// "$PZRGRG,R,00,TYP,": the body starts after these 17 characters at the
// earliest; "*HH\r\n" follows it.
constexpr unsigned short SHORTEST_SENTENCE = 16;
// Counts "*", two digits, CR and LF; the NUL that WrapNmeaMessage also writes is not included.
constexpr unsigned short SENTENCE_TAIL = 5;
// A sentence's end is looked for from this character after its "$" on.
constexpr unsigned short FIRST_END = 5;
// Bodies of up to 99 characters pass, which matches the %99 field width in the list scan of
// processReply.
constexpr unsigned short MAX_REPLY_BODY = 100;

} // namespace

void RelaygateNmeaProcC::computeChecksum(const char* from, const char* to, char out[3])
{
    // The characters "AB" give 0x41 ^ 0x42 = 0x03, written as "03"; an empty range gives "00".
    unsigned char sum = 0;
    for (const char* c = from; c < to; ++c) {
        sum = static_cast<unsigned char>(sum ^ static_cast<unsigned char>(*c));
    }
    std::snprintf(out, 3, "%02X", sum);
}

unsigned short RelaygateNmeaProcC::WrapNmeaMessage(char* text, unsigned short length)
{
    char checksum[3];
    // The "$" at text[0] is not part of the checksum. With length 20 the tail fills text[20] to
    // text[24] and the NUL text[25], so the caller needs 26 bytes and gets 25 back.
    computeChecksum(text + 1, text + length, checksum);
    std::snprintf(text + length, 6, "%c%s\r\n", CHECKSUM_MARK, checksum);
    return static_cast<unsigned short>(length + SENTENCE_TAIL);
}

RelaygateNmeaProcC::RelaygateNmeaProcC(BSS::BIO::SimpleBufferC* buffer, RelaygateControllerC* controller)
    : m_result(CPI::RC_TIME_OUT), m_controller(controller), m_buffer(buffer)
{
    if (m_buffer == nullptr) {
        SYS_panicDbg("pSimpleBuffer != 0", SYS_PANIC_TYPE, 0, 0, "Common/Cdv/Cdv_Com/CDV_COM_Relaygate", __LINE__);
    }
}

short RelaygateNmeaProcC::room() const
{
    // One byte is kept back for the NUL: a 256-byte buffer holding 200 bytes has room for 55. The
    // clamp also keeps the value within a positive short.
    const int free = m_buffer == nullptr ? 1 : m_buffer->getSize() - 1 - m_fill;
    return static_cast<short>(std::clamp(free, 1, 0x7FFF));
}

bool RelaygateNmeaProcC::isFull() const
{
    return m_buffer != nullptr && m_fill >= m_buffer->getSize() - 1;
}

void RelaygateNmeaProcC::dropFront(unsigned short count)
{
    char* text = reinterpret_cast<char*>(m_buffer->getBuffer());
    // The two ranges may overlap, hence memmove. m_scanPosition is left alone here, so each caller
    // sets it right afterwards.
    std::memmove(text, text + count, m_fill - count);
    m_fill = static_cast<unsigned short>(m_fill - count);
    text[m_fill] = '\0';
}

void RelaygateNmeaProcC::takeBytes(const unsigned char* data, unsigned short length)
{
    if (m_buffer == nullptr) {
        return;
    }
    char* text = reinterpret_cast<char*>(m_buffer->getBuffer());
    // In rounds: what the sentences handled (or bytes that cannot begin
    // one) free makes room for the rest of the arrival.
    do {
        // With 200 of 256 bytes filled and 100 arriving, this round takes 55; the other 45 follow
        // only if the scan frees room and more is still wanted.
        const unsigned short taken =
            std::min<unsigned short>(static_cast<unsigned short>(m_buffer->getSize() - 1 - m_fill), length);
        std::memcpy(text + m_fill, data, taken);
        m_fill = static_cast<unsigned short>(m_fill + taken);
        text[m_fill] = '\0';
        data += taken;
        length = static_cast<unsigned short>(length - taken);
        scanSentences();
    } while (length > 0 && takesMore() && !isFull());
}

void RelaygateNmeaProcC::scanSentences()
{
    char* text = reinterpret_cast<char*>(m_buffer->getBuffer());
    while (takesMore() && m_scanPosition < m_fill) {
        const char* start = static_cast<const char*>(std::memchr(text + m_scanPosition, SENTENCE_START,
                                                                 m_fill - m_scanPosition));
        if (start == nullptr) {
            // Nothing held can begin a sentence (the correction data share
            // the line): it would only fill the buffer.
            dropFront(m_fill);
            m_scanPosition = 0;
            return;
        }
        const unsigned short at = static_cast<unsigned short>(start - text);
        // The end: "*HH\r\n", the line feed being the sentence's last byte.
        unsigned short end = 0;
        // Starting five characters on keeps text[i - 4] behind the "$", so the "*" found always
        // belongs to this candidate.
        for (unsigned short i = static_cast<unsigned short>(at + FIRST_END); i < m_fill; ++i) {
            if (text[i] == '\n' && text[i - 1] == '\r' && text[i - 4] == CHECKSUM_MARK) {
                end = i;
                break;
            }
        }
        if (end == 0) {
            if (at > 0) {
                // What precedes the sentence begun cannot be one.
                dropFront(at);
            }
            m_scanPosition = 0;
            return; // the rest is on its way
        }
        char checksum[3];
        // The sum covers what lies between "$" and "*". In "$A*41\r\n" the end is 6, so only "A"
        // is summed and the digits are read at 3 and 4. The comparison is textual, so the digits
        // must be upper case.
        computeChecksum(start + 1, text + end - 4, checksum);
        if (std::strncmp(checksum, text + end - 3, 2) != 0) {
            // Moves on by one character only, since a real sentence may begin inside the rejected
            // stretch: in "$PZ$PZRGRG,..." the second "$" gets its own try.
            m_scanPosition = static_cast<unsigned short>(at + 1);
            continue;
        }
        // The sentence is passed as a pointer into the buffer, so it must be handled before
        // dropFront moves the bytes.
        m_result = processSentence(start, static_cast<unsigned short>(end - at + 1));
        // The sentence's last byte stays and is passed over by the next
        // search.
        dropFront(end);
        m_scanPosition = 1;
    }
}

long RelaygateNmeaProcC::processSentence(const char* sentence, unsigned short length)
{
    if (length <= SHORTEST_SENTENCE) {
        return CPI::RC_NOTOK;
    }
    // "$PZRGRG,R,<number>,<type>,<body>*HH\r\n"; a sentence without these
    // fields is passed over.
    char type[4] = {};
    int bodyStart = 0;
    // The copy ends with this sentence, so sscanf cannot read on into later bytes of the buffer.
    std::string text(sentence, length);
    // %3c stores no NUL; the zeroed fourth byte of type supplies it. %n is not counted in the
    // return value and is set only when the comma after the type matched, so bodyStart 0 reveals a
    // missing comma.
    if (std::sscanf(text.c_str() + 1, "PZRGRG,R,%*d,%3c,%n", type, &bodyStart) != 1 || bodyStart == 0) {
        return 0;
    }
    // bodyStart counts from behind the "$", hence the added 1. For "$PZRGRG,R,00,TYP,ACK*HH\r\n"
    // (25 characters) it is 16, so the body runs from 17 to 20 and is 3 long.
    const unsigned short body = static_cast<unsigned short>(bodyStart + 1);
    const unsigned short bodyEnd = static_cast<unsigned short>(length - SENTENCE_TAIL);
    if (body > bodyEnd) {
        return 0;
    }
    const unsigned short bodyLength = static_cast<unsigned short>(bodyEnd - body);
    if (std::strcmp(type, "STA") == 0 || std::strcmp(type, "ERR") == 0) {
        return processStatus(sentence + body, bodyLength, type);
    }
    return processReply(sentence + body, bodyLength, type);
}

long RelaygateNmeaProcC::processReply(const char*, unsigned short, const char*)
{
    return 0;
}

long RelaygateNmeaProcC::processStatus(const char* body, unsigned short length, const char*)
{
    // The type is not passed on, so "STA" and "ERR" bodies reach the controller alike.
    m_controller->handleStatus(body, length);
    return 0;
}

RelaygateProcC::RelaygateProcC(RelaygateControllerC* controller)
    : RelaygateNmeaProcC(new BSS::BIO::SimpleBufferC(BUFFER_SIZE), controller)
{
    // The base class is built before m_ownBuffer exists, so the buffer is allocated in the base
    // initializer and its ownership taken over here.
    m_ownBuffer.reset(getBuffer());
    m_readLimits = BSS::BIO::ReadLimitsC(room(), -1);
}

void RelaygateProcC::procReadData(const unsigned char* data, unsigned short length)
{
    takeBytes(data, length);
    // The fill has changed with this arrival, so the read limit is computed afresh.
    m_readLimits = BSS::BIO::ReadLimitsC(room(), -1);
}

RelaygateXferProcC::RelaygateXferProcC(BSS::BIO::SimpleBufferC* buffer, RelaygateControllerC* controller,
                                       bool listMode)
    : RelaygateNmeaProcC(buffer, controller), m_listMode(listMode)
{
    m_readLimits = BSS::BIO::ReadLimitsC(room(), -1);
}

void RelaygateXferProcC::procReadData(const unsigned char* data, unsigned short length)
{
    if (m_result != CPI::RC_TIME_OUT) {
        return; // ended: later bytes belong to no one
    }
    takeBytes(data, length);
    // A buffer still full after the scan holds an unfinished sentence that can no longer be
    // completed, so the request fails. A result already reached is not overwritten.
    if (m_result == CPI::RC_TIME_OUT && isFull()) {
        m_result = CPI::RC_NOTOK;
    }
    m_readLimits = BSS::BIO::ReadLimitsC(room(), -1);
    if (m_result != CPI::RC_TIME_OUT) {
        // Comes last, when m_result already holds the final value that getStatus returns.
        signal();
    }
}

long RelaygateXferProcC::processStatus(const char* body, unsigned short length, const char* type)
{
    // The base keeps and announces the status (0); it never ends a request.
    (void)RelaygateNmeaProcC::processStatus(body, length, type);
    // This value goes into m_result, so takesMore stays true and the scan goes on to a reply
    // behind the status.
    return CPI::RC_TIME_OUT;
}

long RelaygateXferProcC::processReply(const char* body, unsigned short length, const char* type)
{
    RelaygateControllerC::RelaygateResponseTypeT reply{};
    // Copies a fixed size, so type must point to a full array such as the one in processSentence,
    // not to a shorter string.
    std::memcpy(reply.type, type, sizeof reply.type);
    const std::string_view received(body, length);
    if (received.starts_with("ACK")) {
        reply.kind = RelaygateControllerC::RESP_ACK;
        m_controller->addResponse(reply);
        return 0;
    }
    // The length check guards body[4], the single digit read as the code: "NAK,4" gives 4. A
    // refusal also ends the request with 0; only the response kind tells it from success.
    if (received.starts_with("NAK,") && length > 4) {
        reply.kind = RelaygateControllerC::RESP_NAK;
        m_controller->tellNak(static_cast<unsigned char>(body[4] - '0'), type);
        m_controller->addResponse(reply);
        return 0;
    }
    if (length >= MAX_REPLY_BODY) {
        return CPI::RC_NOTOK;
    }
    reply.kind = RelaygateControllerC::RESP_DATA;
    const std::string text(body, length);
    if (!m_listMode) {
        std::snprintf(reply.data, sizeof reply.data, "%s", text.c_str());
        m_controller->addResponse(reply);
        return 0;
    }
    short index = 0;
    short count = 0;
    // The entry text may contain commas but not be empty: %99[ needs at least one character,
    // otherwise fewer than three fields match.
    if (std::sscanf(text.c_str(), "LIST,%hd,%hd,%99[^*]", &index, &count, reply.data) != 3) {
        return CPI::RC_NOTOK;
    }
    // The response count is read before this entry is added. For a list of 3, entry 1 finds 0 held
    // and entry 2 finds 1, so both leave the request open; entry 3 fails index < count and ends
    // it.
    const bool more = index < count && m_controller->getResponseCount() < index;
    m_controller->addResponse(reply);
    return more ? CPI::RC_TIME_OUT : 0;
}

} // namespace CDV::COM
