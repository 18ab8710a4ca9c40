#pragma once
// Base of the NMEA sentences a port sends: where the position comes from
// (the status controller's last position, or the position of the last
// survey event), when a sentence is due (at its rate, on each new position
// or on survey events), the coordinate quality filter, the talker and the
// output delay after the rate's boundary.
//
// getPosition's flags: POSITION_READ, DUE, ACCEPTED. All three: fill the
// record and send it; DUE and ACCEPTED without a position: send the empty
// form; a position that fails the quality limit: send nothing.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_RateController.h"
#include "Pos/Pos_Ctl/POS_Position.h"

#include <cstdint>
#include <memory>

namespace CSC {
class CommonStatusControllerC;
}
namespace QCF {
struct NmeaMessageCfgT;
}

namespace OWI::NMEA {

class EncoderC;

class MsgNMEAPositionBaseC : public MsgBaseC, public PositionRateControllerC {
public:
    enum TriggerT : uint8_t { TRIGGER_PLAIN = 0, TRIGGER_TIMED = 1, TRIGGER_NEW_POSITION = 2, TRIGGER_EVENT = 3 };
    enum QualityCheckT : uint8_t { CHECK_NONE = 0, CHECK_HORIZONTAL = 1, CHECK_HEIGHT = 2, CHECK_3D = 3 };
    static constexpr unsigned char POSITION_READ = 1;
    static constexpr unsigned char DUE = 2;
    static constexpr unsigned char ACCEPTED = 4;
    static constexpr unsigned char SEND_POSITION = POSITION_READ | DUE | ACCEPTED;
    static constexpr unsigned TALKER_SIZE = 3;

    // From a query or a one-shot request: plain trigger, no quality check,
    // no delay, the talker worked out from the real-time input.
    MsgNMEAPositionBaseC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active);
    // From an entry of the NMEA output configuration with its talker (none
    // or an unusable one: worked out as above).
    MsgNMEAPositionBaseC(unsigned char msgId, unsigned char rate, SubControllerC* subController,
                         const QCF::NmeaMessageCfgT& entry, const char* talker);
    ~MsgNMEAPositionBaseC() override;

    // The common steps of a position sentence: nothing while output is
    // disabled or the event filter rejects the call; otherwise the record
    // is cleared, filled from a position that passes, and sent when due
    // (with empty fields when there is no position). RC_OK unless a
    // sentence sent now did not go out (RC_NOT_SENT); a delayed one counts
    // as sent.
    long request(unsigned short event, unsigned long param) override;
    // Leaves the position subject (rate 201 or trigger 2) or the event
    // subject (trigger 3) and cancels a pending delayed output.
    void detach() override;
    virtual void setRate(unsigned char rate);
    // The position (and its data) the sentence reports, with the flags above.
    virtual unsigned char getPosition(POS::PositionC& position, POS::GPSMeasDataC& meas);

    const char* getTalker() const { return m_talker; }
    bool isTalkerDerived() const { return m_talkerDerived; }
    TriggerT getTrigger() const { return m_trigger; }
    QualityCheckT getQualityCheck() const { return m_qualityCheck; }
    float getQualityLimit() const { return m_qualityLimit; }
    uint32_t getOutputDelay() const { return m_outputDelay; }
    unsigned char getEventFilter() const { return m_eventFilter; }

protected:
    // The record back to its empty form with the class's defaults.
    virtual void clearRecord() = 0;
    virtual void fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas) = 0;
    // A call of `request` with this event value is one to answer (the
    // event filter of trigger 3).
    bool acceptsEvent(unsigned short event) const;
    // Sends the sentence now (output's result), or after the output delay
    // counted from `epoch` (from the next output time when there is none;
    // RC_OK).
    long scheduleOutput(const SDI::GPSTimeC* epoch);
    CSC::CommonStatusControllerC* getStatusController() const { return m_statusController; }
    // The port's text encoder the sentence is written with.
    EncoderC& getTextEncoder() const;

private:
    void init();
    void deriveTalker();
    void attachPositionSubject();
    void attachEventSubject();
    bool qualityAccepted(const POS::PositionC& position) const;
    void onDelayedOutput(unsigned short event, unsigned long param);

    CSC::CommonStatusControllerC* m_statusController = nullptr;
    char m_talker[TALKER_SIZE] = {};
    bool m_talkerDerived = false;
    TriggerT m_trigger = TRIGGER_PLAIN;
    QualityCheckT m_qualityCheck = CHECK_NONE;
    float m_qualityLimit = 0.0f;
    uint32_t m_outputDelay = 0;
    unsigned char m_eventFilter = 0;
    bool m_onPositionSubject = false;
    bool m_onEventSubject = false;
    BSS::TSK::TimeServiceRequestC m_delayTimer;
};

// A sentence with its record, cleared before every sentence and printed by
// `Encode` (OWI_NMEA_Format.h) with the sentence's talker while output is
// enabled; the class fills it.
template <class RecordT, unsigned short (*Encode)(EncoderC&, const RecordT&, const char*)>
class MsgRecordSentenceC : public MsgNMEAPositionBaseC {
public:
    using MsgNMEAPositionBaseC::MsgNMEAPositionBaseC;
    [[nodiscard]] long output() override
    {
        return isActive() ? sentResult(false, Encode(getTextEncoder(), m_record, getTalker())) : CPI::RC_OK;
    }
    const RecordT& getRecord() const { return m_record; }

protected:
    void clearRecord() override { m_record = RecordT(); }

    RecordT m_record;
};

// A one-shot reply of `SentenceT` that reports a given position and its
// data instead of the status controller's last one.
template <class SentenceT>
class MsgPositionReplyC : public SentenceT {
public:
    MsgPositionReplyC(unsigned char msgId, unsigned char rate, SubControllerC* subController,
                      const POS::PositionC& position, const POS::GPSMeasDataC& meas)
        : SentenceT(msgId, rate, subController, true), m_position(position), m_meas(meas)
    {
    }

    unsigned char getPosition(POS::PositionC& position, POS::GPSMeasDataC& meas) override
    {
        position = m_position;
        meas = m_meas;
        return MsgNMEAPositionBaseC::SEND_POSITION;
    }

private:
    POS::PositionC m_position;
    POS::GPSMeasDataC m_meas;
};

// The message table's factory of a sentence class (OWI_MessageFactory.h):
// from the configuration's entry and talker when the setup has them,
// otherwise from a request.
template <class SentenceT>
std::unique_ptr<MsgBaseC> createSentence(const MsgSetupT& setup)
{
    if (setup.entry != nullptr) {
        return std::make_unique<SentenceT>(setup.msgId, setup.rate, setup.subController, *setup.entry, setup.talker);
    }
    return std::make_unique<SentenceT>(setup.msgId, setup.rate, setup.subController, setup.active);
}

// A running sentence takes the rate of a new request.
void rerateSentence(MsgBaseC& message, const MsgSetupT& setup);

} // namespace OWI::NMEA
