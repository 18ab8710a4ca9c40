/*
 * Offers two views of the events, each with its own handles: the raw calls ask the
 * measurement-engine controller, the others read the local ring. The completed-event subject
 * passes a ring handle and the input number, the two arguments getExtEvent needs. With position
 * calculation on, that announcement may come well after the raw one, once the engine has answered.
 * Events can therefore enter the ring in a different order from the one in which they occurred.
 */
#pragma once
// The two external event inputs: events the measurement engine time-tags
// are picked up, kept in a ring of 21 per input, optionally matched with a
// position the engine interpolates at the event's time, and announced raw
// and completed. Also keeps a user description of each input.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_Position.h"

#include <array>
#include <cstdint>

namespace BSS::TSK {
class CommandTaskC;
}
namespace CDV::MEC {
class MeasEngControllerC;
}
namespace CIO::QX2 {
struct Msg08BodyT;
}
namespace POS {
class PositionEngineC;
}

namespace QSC::EVT {

// The event time is week, msOfWeek and nanoseconds taken together; input also selects the pool and
// ring the event belongs to.
struct ExtEventRawT {
    uint16_t week = 0;
    uint32_t msOfWeek = 0;
    uint32_t nanoseconds = 0; // within the millisecond
    uint8_t input = 0;        // 1 or 2
    uint16_t count = 0;       // since the counters were last reset
    uint16_t value = 0;       // carried unchanged
};

// One ring entry. Check positionTime before using position or meas, which keep their defaults when
// no position was found.
class ExtEventC {
public:
    ExtEventRawT raw;
    double positionTime = -1.0; // seconds of week; -1 without a position
    POS::PositionC position;
    POS::GPSMeasDataC meas;
};

struct ExtEventDescriptionT {
    // Room for 80 characters and the terminating zero.
    static constexpr unsigned NAME_SIZE = 81;
    char16_t name[NAME_SIZE] = {};
    int32_t internalBias = 0;
    int32_t externalBias = 0;
    uint8_t polarity = 0;
};

class EventControllerC;

// One pool slot lent to the engine for a single event. It stays inUse from the moment onExtEvent
// picks it until positionResult has stored the event, and raw must stay unchanged for that time.
class EventPosRequestC : public POS_CTL_CInterpolPosRequest {
public:
    double GetReqTime() override;
    void NewInterpolPos(const POS_POINT& point, double time) override;
    void InterpolFailed() override;

    EventControllerC* owner = nullptr;
    bool inUse = false;
    ExtEventRawT raw;
};

class EventControllerC : public BSS::TSK::SysComponentC, public BSS::TSK::CommandC {
public:
    static constexpr unsigned char INPUTS = 2;
    static constexpr uint8_t RING_SIZE = 21;
    // Limits the positions awaited at once per input; a further event is stored without one
    // instead of waiting.
    static constexpr unsigned POOL_SIZE = 21;
    // Returned when the input is invalid, the ring is empty or no measurement-engine controller is
    // attached.
    static constexpr unsigned short NO_HANDLE = 0xFFFF;
    // An interpolated point further than this from the event is no answer.
    static constexpr double MAX_TIME_DIFFERENCE_S = 0.001;
    // Marks a stored position as coming from event interpolation.
    static constexpr int32_t SOURCE_EVENT_POSITION = 55;

    explicit EventControllerC(BSS::TSK::CommandTaskC& task);
    ~EventControllerC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    void connect(POS::PositionEngineC& engine);
    void disconnect(POS::PositionEngineC& engine);
    long attachMEController(CDV::MEC::MeasEngControllerC* controller);
    long detachMEController(CDV::MEC::MeasEngControllerC* controller);

    [[nodiscard]] long getRawExtEvent(unsigned short handle, unsigned char input, ExtEventRawT& raw);
    unsigned short getRawExtEventHandleLast(unsigned char input);
    [[nodiscard]] long resetCounters();

    void setExtEventDescription(unsigned char input, const char16_t* name);
    void setExtEventDescription(unsigned char input, const ExtEventDescriptionT& description);
    void getExtEventDescription(unsigned char input, char16_t* name);
    void getExtEventDescription(unsigned char input, ExtEventDescriptionT& description);
    void enablePositionCalc(unsigned char input, bool on);

    [[nodiscard]] long getExtEvent(unsigned short handle, unsigned char input, ExtEventC& event);
    unsigned short getExtEventHandleLast(unsigned char input);

    BSS::TSK::SubjectC* getExtEventSubject() { return &m_eventSubject; }
    BSS::TSK::SubjectC* getRawExtEventSubject() { return &m_rawEventSubject; }
    BSS::TSK::SubjectC* getExtEventDescriptionSubject() { return &m_descriptionSubject; }

    static void convertRaw(const CIO::QX2::Msg08BodyT& body, ExtEventRawT& raw);

private:
    friend class EventPosRequestC;

    struct InputT {
        ExtEventDescriptionT description;
        bool positionCalc = false;
        // The engine is given the addresses of these elements, so they must not move while
        // registered; releaseRequest also relies on their being contiguous.
        std::array<EventPosRequestC, POOL_SIZE> pool;
        BSS::UTI::RingCollectionMgrC ringMgr{RING_SIZE};
        std::array<ExtEventC, RING_SIZE> ring;
    };

    static bool validInput(unsigned char input) { return input == 1 || input == 2; }
    // Inputs count from 1 and the array from 0: input 2 is element 1. Check validInput first, as 0
    // or 3 would index outside the array.
    InputT& inputOf(unsigned char input) { return m_inputs[input - 1]; }

    void onStart(unsigned short event, unsigned long param);
    void onExtEvent(unsigned short event, unsigned long param);
    // Caller holds the main lock; the handle is announced after it is released.
    unsigned short addToRing(const ExtEventC& event);
    void positionResult(EventPosRequestC& request, const POS_POINT* point, double time);
    // Caller holds the main lock.
    void releaseRequest(EventPosRequestC& request);
    // Caller holds m_meLock; does nothing while no controller is attached.
    void attachEventObserver();

    // Guards m_engine and m_inputs.
    BSS::TSK::MutexC m_mainLock;
    POS::PositionEngineC* m_engine = nullptr;
    BSS::TSK::CommandTaskC& m_task;
    BSS::TSK::ObserverCmdGenC m_eventObserver;
    BSS::TSK::ObserverCmdGenC m_overflowObserver;
    // Notified with the ring handle, then the input number.
    BSS::TSK::SubjectC m_eventSubject;
    BSS::TSK::SubjectC m_rawEventSubject;
    // Notified with the input number and 0.
    BSS::TSK::SubjectC m_descriptionSubject;
    std::array<InputT, INPUTS> m_inputs;
    // Guards m_started and m_meController, and is held during calls into that controller so that a
    // detach cannot overtake them.
    BSS::TSK::MutexC m_meLock;
    bool m_started = false;
    CDV::MEC::MeasEngControllerC* m_meController = nullptr;
};

} // namespace QSC::EVT
