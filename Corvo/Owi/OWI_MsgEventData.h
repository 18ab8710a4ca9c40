#pragma once
// An external event input's raw events ("EI1"/"EI2", QX2 class 5 for input
// 1, 6 for input 2): one record per event the event controller announces
// for the message's input, with the event's GPS time and the raw values as
// the controller gives them. Made by the message table with rate 201; it
// listens to the event controller's raw event subject while it lives.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <memory>

namespace OWI {

class MsgEventDataC : public MsgBaseC {
public:
    // `eventInput`: 1 or 2. A port without the system's event controller is
    // a broken invariant (panic); the message then never sends.
    MsgEventDataC(bool binary, SubControllerC* subController, bool active, unsigned char eventInput);
    ~MsgEventDataC() override;

    // An event announced by the controller (its handle and input): events of
    // the other input are ignored (RC_OK). RC_OK when the record was sent or
    // output is disabled; the controller's code (RC_NA: the event is gone)
    // or RC_FATAL (no controller) with nothing sent; the writer's failure
    // when the record did not go out.
    long request(unsigned short handle, unsigned long input) override;
    [[nodiscard]] long output() override;
    void detach() override;

    // The message table's output of the class: the setup's variant is the input.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    unsigned char getEventInput() const { return m_input; }
    const QSC::EVT::ExtEventRawT& getRecord() const { return m_record; }

private:
    QSC::EVT::EventControllerC* m_events = nullptr;
    unsigned char m_input;
    QSC::EVT::ExtEventRawT m_record;
};

} // namespace OWI
