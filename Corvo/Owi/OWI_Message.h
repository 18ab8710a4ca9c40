#pragma once
// Base of every output of the outside-world interface (periodic, on new
// data or one-shot): its form, message id, rate code, next output time and
// activity, and the event observer that runs `update` in the port task of
// the owning sub-controller.
//
// A class with a rate other than 201 calls scheduleNextOutput at the end of
// its constructor; after that the port's output timer calls it after every
// `request`. A class with rate 201 attaches its event observer to its data
// source's subject and sends from `request` or `update`.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"

#include <cstdint>

namespace OWI {

class SubControllerC;

// The result of a message that was written but did not go out, whatever
// the port's writer or the encoder answered: a one-shot answer tells it
// from a request the message refuses.
constexpr long RC_NOT_SENT = 0x4B110001;

// What an encoder call said, as a message's result: RC_OK when the text
// sentence (its length) or the binary frame (RC_OK or a byte count) went
// out, RC_NOT_SENT when it did not.
[[nodiscard]] long sentResult(bool binary, long written);
// A request's answer written in either form as its result code:
// RESULT_DONE when it went out, RESULT_ANSWER_FAILED when it did not.
unsigned char answerResult(bool binary, long written);

class MsgBaseC : public BSS::TSK::CommandC {
public:
    // A message without sub-controller is a broken invariant (panic).
    MsgBaseC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active);
    virtual ~MsgBaseC();
    MsgBaseC(const MsgBaseC&) = delete;
    MsgBaseC& operator=(const MsgBaseC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    // Collects the current data and sends it when due. RC_OK by default.
    virtual long request(unsigned short event, unsigned long param);
    // A subject the message observes notified (port task): request.
    virtual long update(unsigned short event, unsigned long param);
    // The next multiple of the rate's interval after now, counted from the
    // start of the GPS week; a second call at the same instant moves one
    // interval further. Nothing for rate 0 and rates above 150.
    void scheduleNextOutput();
    // The same from the instant `now`: the output timer's pass schedules
    // every message it sent from the one instant it read.
    void scheduleNextOutputAfter(const BSS::TIM::GpsC& now);
    // Detaches the event observer wherever the class attached it.
    virtual void detach();
    // Writes the message with its current data to the port (binary or
    // text form), only while active: RC_OK when it went out (or nothing was
    // due), RC_NOT_SENT when it did not.
    [[nodiscard]] virtual long output() = 0;
    virtual void outputNow(unsigned short event, unsigned long param);

    bool isBinary() const { return m_binary; }
    unsigned char getMsgId() const { return m_msgId; }
    unsigned char getRate() const { return m_rate; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    SubControllerC* getSubController() const { return m_subController; }
    uint16_t getNextOutputWeek() const { return m_nextWeek; }
    uint32_t getNextOutputMs() const { return m_nextMs; }

protected:
    void setRateCode(unsigned char rate) { m_rate = rate; }
    // Runs `update` in the port task for every notification it gets.
    BSS::TSK::ObserverCmdGenC m_eventObserver;

private:
    void onEvent(unsigned short event, unsigned long param);

    SubControllerC* m_subController;
    bool m_binary;
    unsigned char m_msgId;
    unsigned char m_rate;
    bool m_active;
    uint32_t m_nextMs = 0;
    uint16_t m_nextWeek = 0;
};

} // namespace OWI
