/*
 * Gives the interface's messages their common course: an event reaches `onEvent` in the port task,
 * goes on to `update` and from there, unless overridden, to `request`. Periodic messages also
 * carry a next output time, a GPS week and millisecond worked out here from the rate code. What an
 * encoder answers is reduced to sent or not sent, and for requests to a result code.
 */
#include "Owi/OWI_Message.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_Types.h"

namespace OWI {

namespace {

constexpr uint32_t MS_PER_WEEK = 604800000;

} // namespace

long sentResult(bool binary, long written)
{
    // A text sentence counts its bytes (0: nothing written); a binary frame
    // answers what the port's writer said.
    const bool sent = binary ? QX2::EncoderC::isSent(written) : written > 0 && written <= 0xFFFF;
    // The upper bound on text keeps an error code from passing as a length: 0x4B110001 is positive
    // but far above 0xFFFF.
    return sent ? CPI::RC_OK : RC_NOT_SENT;
}

unsigned char answerResult(bool binary, long written)
{
    return sentResult(binary, written) == CPI::RC_OK ? RESULT_DONE : RESULT_ANSWER_FAILED;
}

MsgBaseC::MsgBaseC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active)
    : m_subController(subController), m_binary(binary), m_msgId(msgId), m_rate(rate), m_active(active)
{
    if (m_subController == nullptr) {
        SYS_PANIC("m_pSubController != 0:%lx, %lx", 0, 0);
        return;
    }
    m_eventObserver.setProperties(BSS::TSK::Param0T(&MsgBaseC::onEvent), m_subController->getPortTask(), this);
}

MsgBaseC::~MsgBaseC()
{
    // Updates queued while the port task does not run would wait for its
    // next run.
    if (m_subController != nullptr) {
        m_subController->getPortTask()->withdraw(this);
    }
}

void MsgBaseC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

long MsgBaseC::request(unsigned short, unsigned long)
{
    return CPI::RC_OK;
}

long MsgBaseC::update(unsigned short event, unsigned long param)
{
    return request(event, param);
}

void MsgBaseC::scheduleNextOutput()
{
    scheduleNextOutputAfter(BSS::TIM::GpsC::getCurrentTime());
}

void MsgBaseC::scheduleNextOutputAfter(const BSS::TIM::GpsC& now)
{
    if (m_rate == RATE_OFF || m_rate > RATE_50MS) {
        return;
    }
    const unsigned long interval = decodeOutputRate(m_rate);
    if (interval == 0xFFFFFFFFUL) {
        return; // requests refuse codes without interval
    }
    uint16_t week = now.getWeek();
    auto advance = [&week](uint64_t ms) {
        if (ms >= MS_PER_WEEK) {
            ms -= MS_PER_WEEK;
            ++week;
        }
        return static_cast<uint32_t>(ms);
    };
    // With an interval of 1000, 12345 ms gives 1000 * (12 + 1) = 13000; 604799500 ms gives
    // 604800000, which `advance` turns into 0 of the next week.
    uint32_t due = advance(static_cast<uint64_t>(interval) * (now.getMilliseconds() / interval + 1));
    // Scheduling again before the stored time is reached yields that same time, so one interval is
    // added: 13000 becomes 14000.
    if (week == m_nextWeek && due == m_nextMs) {
        due = advance(static_cast<uint64_t>(due) + interval);
    }
    m_nextWeek = week;
    m_nextMs = due;
}

// Empty because this class sets its observer up but attaches it to no subject.
void MsgBaseC::detach() {}

void MsgBaseC::outputNow(unsigned short, unsigned long)
{
    // Run by the port's timer, where nobody waits for the result.
    (void)output();
}

void MsgBaseC::onEvent(unsigned short event, unsigned long param)
{
    update(event, param);
}

} // namespace OWI
