/*
 * Runs one request to a frame radio as a closed dialogue on the held port: enter the command
 * state, exchange the frame, store the setting if it was a command, and leave again. Channel and
 * signal calls only build the frame with its checksum and read back the result. The radios differ
 * in how they enter the command state, which the derived classes supply. The reply fields are
 * overwritten by each good answer, so they must be judged or copied before the next exchange.
 */
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

namespace {

constexpr unsigned char START = 0x01;
constexpr unsigned char ANSWER_BIT = 0x80;
constexpr unsigned char CODE_SET_CHANNEL = 0x03;
constexpr unsigned char CODE_GET_CHANNEL = 0x04;
constexpr unsigned char CODE_STORE = 0x1E;
constexpr unsigned char CODE_ENTER = 0x02;
constexpr unsigned char CODE_SIGNAL = 0x52;
constexpr unsigned char STORE_FRAME[] = {START, CODE_STORE, 0xE1};
constexpr unsigned char LEAVE_FRAME[] = {START, 0x1D, 0x01, 0xE1};
constexpr unsigned char ESCAPE[] = {'+', '+', '+'};
constexpr unsigned short ANSWER_LENGTH = 4;
constexpr unsigned short SIGNAL_ANSWER_LENGTH = 5;

constexpr long COMMAND_SETTLE_MS = 500;
constexpr long GUARD_MS = 1050;
constexpr long ENTER_SETTLE_MS = 500;
constexpr long FRAME_RADIO_ANSWER_TIMEOUT_MS = 200;
constexpr long STORE_TIMEOUT_MS = 4000;
constexpr int RFM_ENTER_TRIES = 4;
constexpr long RFM_PAUSE_MS = 1750;

void pause(long milliseconds)
{
    BSS::TSK::TaskC::delay(milliseconds);
}

// The acknowledgement of `code`: its answer code and value 0.
long acknowledged(long answer, unsigned char replyCode, unsigned char replyValue, unsigned char code)
{
    // A failed exchange is passed on as it is, because the reply fields then still hold an older
    // answer.
    if (answer != CPI::RC_OK) {
        return answer;
    }
    return replyCode == (code | ANSWER_BIT) && replyValue == 0 ? CPI::RC_OK : CPI::RC_IVRESULT;
}

// Writes `data`, then the pause marker: RC_OK, or the first failure.
long writeMarked(PortHoldC& hold, const unsigned char* data, unsigned short length)
{
    const long result = hold.write(data, length);
    return result != CPI::RC_OK ? result : hold.writeEmpty();
}

} // namespace

const unsigned char FrameRadioC::ENTER_FRAME[3] = {START, CODE_ENTER, 0xFD};

// The start byte at index 0 is left out and the sum wraps at 8 bits. The enter frame 01 02 has the
// sum 02, whose complement FD is its last byte; the leave frame 01 1D 01 sums to 1E and ends in
// E1.
unsigned char FrameRadioC::computeChkSum(const unsigned char* frame, unsigned short n)
{
    unsigned char sum = 0;
    for (unsigned short i = 1; i < n; ++i) {
        sum = static_cast<unsigned char>(sum + frame[i]);
    }
    return static_cast<unsigned char>(~sum);
}

long FrameRadioC::judgeFrame(const unsigned char* reply, unsigned short fill)
{
    const unsigned short n = m_replyExpected;
    // The reply fields change only for a complete frame with a good checksum; an incomplete or
    // damaged one leaves the earlier values in place.
    if (fill < n) {
        return CPI::RC_TIME_OUT;
    }
    if (reply[n - 1] != computeChkSum(reply, static_cast<unsigned short>(n - 1))) {
        return CPI::RC_NOTOK;
    }
    m_replyCode = reply[1];
    m_replyValue = reply[n - 2];
    // Only answers longer than four bytes carry a word, high byte first: in a five-byte answer,
    // bytes 2 and 3 holding 01 2C give 300. A four-byte answer leaves m_replyWord as it was.
    if (n > ANSWER_LENGTH) {
        m_replyWord = static_cast<short>((reply[n - 3] << 8) | reply[n - 2]);
    }
    return CPI::RC_OK;
}

long FrameRadioC::exchangeFrame(PortHoldC& hold, const unsigned char* frame, unsigned short length,
                                unsigned short replyLength, long timeout)
{
    // Set before the exchange, because judgeFrame reads the expected length from this member and
    // not from the collector.
    m_replyExpected = replyLength;
    ReplyCollectorC collector(
        m_replyBuffer, REPLY_SIZE, m_replyFill,
        [this](const unsigned char* reply, unsigned short fill) { return judgeFrame(reply, fill); },
        CPI::RC_IVRESULT, replyLength);
    return hold.exchange(frame, length, timeout, collector);
}

long FrameRadioC::dialogue(unsigned char* frame, unsigned short length, unsigned short replyLength, bool store)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    // An answer frame has a start byte, a code, a value and a checksum.
    if (frame == nullptr || length < 2 || replyLength < ANSWER_LENGTH || replyLength >= REPLY_SIZE) {
        return CPI::RC_IVPARAM;
    }
    PortHoldC hold(m_port);
    long result = hold.writeEmpty();
    if (result != CPI::RC_OK) {
        return result;
    }
    if (store) {
        pause(COMMAND_SETTLE_MS);
    }
    // A failure here skips the exchange but not the leave frame below, since the radio may have
    // entered its command state all the same.
    result = enterCommandState(hold);
    if (result == CPI::RC_OK) {
        result = exchangeFrame(hold, frame, length, replyLength, answerTimeout(FRAME_RADIO_ANSWER_TIMEOUT_MS));
        if (store) {
            // The command's acknowledgement is judged before the store frame goes out, whose
            // answer overwrites the same reply fields. A setting that was not acknowledged is not
            // stored.
            result = acknowledged(result, m_replyCode, m_replyValue, frame[1]);
            if (result == CPI::RC_OK) {
                result = exchangeFrame(hold, STORE_FRAME, sizeof STORE_FRAME, ANSWER_LENGTH, STORE_TIMEOUT_MS);
                result = acknowledged(result, m_replyCode, m_replyValue, CODE_STORE);
            }
        } else if (result == CPI::RC_OK) {
            result = m_replyCode == (frame[1] | ANSWER_BIT) ? CPI::RC_OK : CPI::RC_IVRESULT;
            if (result == CPI::RC_OK) {
                // Copied now, because the answer to the leave frame overwrites the reply fields
                // before the caller can read them.
                m_queryValue = m_replyValue;
                m_queryWord = m_replyWord;
            }
        }
    }
    // The radio leaves its command state whatever happened; its answer
    // says nothing about the command.
    (void)exchangeFrame(hold, LEAVE_FRAME, sizeof LEAVE_FRAME, ANSWER_LENGTH, answerTimeout(FRAME_RADIO_ANSWER_TIMEOUT_MS));
    if (result != CPI::RC_OK) {
        hold.discardWr();
    }
    hold.discardRd();
    return result;
}

long FrameRadioC::command(unsigned char* frame, unsigned short length)
{
    return dialogue(frame, length, ANSWER_LENGTH, true);
}

long FrameRadioC::query(unsigned char* frame, unsigned short length, unsigned short replyLength)
{
    return dialogue(frame, length, replyLength, false);
}

long FrameRadioC::setChannel(short channel)
{
    // Checked before the cast to a byte, which would turn 256 into channel 0.
    if (channel < 0 || channel > MAX_CHANNEL) {
        return CPI::RC_IVPARAM;
    }
    unsigned char frame[] = {START, CODE_SET_CHANNEL, static_cast<unsigned char>(channel), 0};
    // For channel 5 the sum is 03 + 05 = 08, so the frame is 01 03 05 F7.
    frame[3] = computeChkSum(frame, 3);
    return command(frame, sizeof frame);
}

long FrameRadioC::getChannel(short& channel)
{
    unsigned char frame[] = {START, CODE_GET_CHANNEL, 0};
    frame[2] = computeChkSum(frame, 2);
    const long result = query(frame, sizeof frame, ANSWER_LENGTH);
    // The caller's variable stays untouched when the query fails.
    if (result == CPI::RC_OK) {
        channel = m_queryValue;
    }
    return result;
}

long PacCrestControllerC::getSignalStrength(short& strength)
{
    unsigned char frame[] = {START, CODE_SIGNAL, 0};
    frame[2] = computeChkSum(frame, 2);
    // The answer is one byte longer than a plain one, which makes judgeFrame fill the word that is
    // read here.
    const long result = query(frame, sizeof frame, SIGNAL_ANSWER_LENGTH);
    if (result == CPI::RC_OK) {
        strength = m_queryWord;
    }
    return result;
}

// No answer is read here: RC_OK means only that the writes went through. A radio that did not
// enter its command state shows up in the first frame exchange.
long PacCrestControllerC::enterCommandState(PortHoldC& hold)
{
    pause(GUARD_MS);
    long result = writeMarked(hold, ESCAPE, sizeof ESCAPE);
    if (result != CPI::RC_OK) {
        return result;
    }
    pause(GUARD_MS);
    result = writeMarked(hold, ENTER_FRAME, sizeof ENTER_FRAME);
    if (result != CPI::RC_OK) {
        return result;
    }
    pause(ENTER_SETTLE_MS);
    return CPI::RC_OK;
}

// Each try sends the enter frame and waits for its answer; the escape goes first unless the
// previous try was answered. The loop ends early only on the enter frame's own answer code, 0x82,
// and a failed write ends it with the port's result.
long PacCrRFMControllerC::enterCommandState(PortHoldC& hold)
{
    bool answered = false;
    bool entered = false;
    for (int attempt = 0; attempt < RFM_ENTER_TRIES && !entered; ++attempt) {
        // A radio that answered with another code is already listening.
        if (!answered) {
            pause(GUARD_MS);
            const long written = writeMarked(hold, ESCAPE, sizeof ESCAPE);
            if (written != CPI::RC_OK) {
                return written;
            }
            pause(RFM_PAUSE_MS);
        }
        // judgeFrame reads this length while the collector gathers bytes, so it must be set before
        // the enter frame is written.
        m_replyExpected = ANSWER_LENGTH;
        ReplyCollectorC collector(
            m_replyBuffer, REPLY_SIZE, m_replyFill,
            [this](const unsigned char* reply, unsigned short fill) { return judgeFrame(reply, fill); },
            CPI::RC_IVRESULT, ANSWER_LENGTH);
        // Carries a write failure out of the callback, where it must not be mistaken for a missing
        // answer.
        long written = CPI::RC_OK;
        const long verdict = hold.collectWhile(collector, [&hold, &written] {
            written = writeMarked(hold, ENTER_FRAME, sizeof ENTER_FRAME);
            if (written == CPI::RC_OK) {
                pause(RFM_PAUSE_MS);
            }
        });
        if (written != CPI::RC_OK) {
            return written;
        }
        // Only the number of bytes counts here, so an answer with a bad checksum or another code
        // also spares the next try its escape. The flag describes the latest try, and the result
        // below follows it.
        answered = m_replyFill >= ANSWER_LENGTH;
        entered = verdict == CPI::RC_OK && m_replyCode == (CODE_ENTER | ANSWER_BIT);
    }
    return answered ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace CDV::COM
