#pragma once
// The real-time link side of the receiver's status: the one correction
// input and up to ten correction outputs the firmware attaches, their
// message traffic turned into one debounced stream of link events (event
// 0 no correction link, 1 input, 2 output; parameter 0 a change of the
// attached controllers, 1 message traffic), and their NTRIP notifications
// passed on. The measurement engine's SBAS messages join the same stream.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_UseCount.h"

#include <array>
#include <cstdint>
#include <vector>

namespace CDV::REL {
class RtmeInControllerC;
class RtmeOutControllerC;
struct RtmeInObservationStatT;
struct RtmeInObservationDataT;
struct RtmeInReferenceStationT;
struct RtmeOutObservationStatT;
struct RtmeInRtcm1_2ObservationDataT;
struct BatteryStatusArvenaReferenceT;
struct BatteryStatusCMRReferenceT;
struct MemoryStatusArvenaReferenceT;
struct MemoryStatusCMRReferenceT;
struct SourceTableT;
enum eRefSensorType : uint8_t;
} // namespace CDV::REL

namespace CSC::STA {

class RtmeStatusControllerC;

// Message traffic of a correction input or output.
class RtmeMsgObserverC : public BSS::TSK::ObserverC {
public:
    RtmeMsgObserverC(RtmeStatusControllerC* status, bool input) : m_status(status), m_input(input) {}
    void update(unsigned short event, unsigned long param) override;

private:
    RtmeStatusControllerC* m_status;
    bool m_input;
};

class NtripObserverC : public BSS::TSK::ObserverC {
public:
    explicit NtripObserverC(RtmeStatusControllerC* status) : m_status(status) {}
    void update(unsigned short event, unsigned long param) override;

private:
    RtmeStatusControllerC* m_status;
};

// The RTCM 2 input's version check, passed on as it comes.
class Rtcm2VersionCheckObserverC : public BSS::TSK::ObserverC {
public:
    explicit Rtcm2VersionCheckObserverC(RtmeStatusControllerC* status) : m_status(status) {}
    void update(unsigned short event, unsigned long param) override;

private:
    RtmeStatusControllerC* m_status;
};

// SBAS messages of the measurement engine: events 0 and 2 count as
// correction input, any other as no correction link.
class WAASMsgObserverC : public BSS::TSK::ObserverC {
public:
    explicit WAASMsgObserverC(RtmeStatusControllerC* status) : m_status(status) {}
    void update(unsigned short event, unsigned long param) override;

private:
    RtmeStatusControllerC* m_status;
};

class RtmeStatusControllerC {
public:
    static constexpr unsigned OUT_SLOTS = 10;
    enum LinkEventT : unsigned short { LINK_NONE = 0, LINK_INPUT = 1, LINK_OUTPUT = 2 };
    enum LinkParamT : unsigned long { LINK_CHANGED = 0, LINK_TRAFFIC = 1 };
    // The same event again within this time is dropped.
    static constexpr int64_t DEBOUNCE_MS = 90;

    // `mainLock` guards the places of the attached controllers. A query
    // takes its controller from its place under that lock and asks it
    // outside, since a source-table fetch waits up to a minute; a detach
    // returns once the queries begun before it have ended, so that the
    // controller may go.
    explicit RtmeStatusControllerC(BSS::TSK::MutexC& mainLock);
    ~RtmeStatusControllerC();
    RtmeStatusControllerC(const RtmeStatusControllerC&) = delete;
    RtmeStatusControllerC& operator=(const RtmeStatusControllerC&) = delete;

    // Takes no lock but its own, so that observers may call back in.
    void notifyRtme(unsigned short event, unsigned long param);
    void notifyNtrip(unsigned short event, unsigned long param);
    void notifyRtcm2VersionCheck(unsigned short event, unsigned long param);

    // RC_OVERFLOW while one is attached, RC_NOTOK for null.
    [[nodiscard]] long attachRtmeInController(CDV::REL::RtmeInControllerC* input);
    // RC_NA for another or none. Waits for the queries running on the
    // controllers: not to be called from a query.
    [[nodiscard]] long detachRtmeInController(CDV::REL::RtmeInControllerC* input);
    void detachAllRtmeInControllers();
    // The lowest free slot; RC_OVERFLOW when all ten are taken.
    [[nodiscard]] long attachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    [[nodiscard]] long detachRtmeOutController(CDV::REL::RtmeOutControllerC* output);
    void detachAllRtmeOutControllers();

    // Forwarded to the input; RC_NA (false) without one.
    [[nodiscard]] long getSourceTable(std::vector<CDV::REL::SourceTableT>* table);
    bool isNtripClientOnline();
    [[nodiscard]] long getRtmeInObservationStatistics(CDV::REL::RtmeInObservationStatT* stat);
    [[nodiscard]] long getCurrentRtmeInObservation(CDV::REL::RtmeInObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeInObservationRtcmMsg1_2(CDV::REL::RtmeInRtcm1_2ObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeInStationInfo(CDV::REL::RtmeInReferenceStationT* station, CDV::REL::eRefSensorType* sensor,
                                     char antennaName[32]);
    // Battery and memory as the reference station reported them in the
    // system's own format or in CMR.
    [[nodiscard]] long getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusArvenaReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceBatteryStatus(CDV::REL::BatteryStatusCMRReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusArvenaReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceMemoryStatus(CDV::REL::MemoryStatusCMRReferenceT* status);
    [[nodiscard]] long getRtmeInReferenceLoggingRate(unsigned long* rateMs);
    [[nodiscard]] long getRtmeInReferenceId(unsigned short* id);
    [[nodiscard]] long getRtmeInTimeLastReferenceObservation(BSS::TIM::GpsC* time);

    // The index selects the slot; RC_NA for an empty slot or an index not
    // below the number of attached outputs.
    [[nodiscard]] long getRtmeOutObservationStatistics(unsigned short index, CDV::REL::RtmeOutObservationStatT* stat);
    [[nodiscard]] long getCurrentRtmeOutObservation(unsigned short index, CDV::REL::RtmeInObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeOutObservationRtcmMsg1_2(unsigned short index,
                                                CDV::REL::RtmeInRtcm1_2ObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeOutStationInfo(unsigned short index, CDV::REL::RtmeInReferenceStationT* station,
                                      CDV::REL::eRefSensorType* sensor, char antennaName[32]);
    [[nodiscard]] long getRtmeOutPointId(unsigned short index, char* id);

    BSS::TSK::SubjectC* getNtripSubject() { return &m_ntripSubject; }
    BSS::TSK::SubjectC* getRtmeSubject() { return &m_rtmeSubject; }
    // The attached input's RTCM 2 version check.
    BSS::TSK::SubjectC* getRtcm2VersionCheckSubject() { return &m_rtcm2VersionCheckSubject; }

private:
    // `query` on the input, `none` without one.
    template <class ResultT, class QueryT>
    ResultT queryInput(ResultT none, QueryT query);
    // `query` on the output at `index`; RC_NA for none there.
    template <class QueryT>
    long queryOutput(unsigned short index, QueryT query);
    long detachOutSlot(unsigned slot);

    BSS::TSK::SubjectC m_ntripSubject;
    BSS::TSK::SubjectC m_rtmeSubject;
    BSS::TSK::SubjectC m_rtcm2VersionCheckSubject;
    BSS::TSK::MutexC m_lastLock;
    unsigned short m_lastEvent = 0xFFFF;
    unsigned long m_lastParam = 0xFFFFFFFF;
    BSS::TIM::GpsC m_lastTime;
    CDV::REL::RtmeInControllerC* m_input = nullptr;
    RtmeMsgObserverC m_inputMsgObserver{this, true};
    Rtcm2VersionCheckObserverC m_rtcm2VersionCheckObserver{this};
    uint8_t m_numOutputs = 0;
    std::array<CDV::REL::RtmeOutControllerC*, OUT_SLOTS> m_outputs{};
    std::array<RtmeMsgObserverC, OUT_SLOTS> m_outputMsgObservers;
    NtripObserverC m_inputNtripObserver{this};
    std::array<NtripObserverC, OUT_SLOTS> m_outputNtripObservers;
    BSS::TSK::MutexC& m_mainLock;
    // The queries running on the input and on each output slot.
    BSS::TSK::UseCountC m_inputQueries;
    std::array<BSS::TSK::UseCountC, OUT_SLOTS> m_outputQueries;
};

} // namespace CSC::STA
