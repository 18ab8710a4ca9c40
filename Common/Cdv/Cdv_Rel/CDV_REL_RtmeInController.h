#pragma once
// The base of the correction inputs (CMR, RTCM 2, RTCM 3): the spliced port
// between the device and the decoders, the subject of received observation
// messages, reception statistics and the read-out of the reference data the
// position engine holds. All state lives in a locals object that the format
// input creates and the base owns.
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_UseCount.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cpi/CPI_ResultCodes.h"

#include <atomic>
#include <cstdint>

namespace CDV::REL {

class RtmeInControllerC;
class RTCM3InControllerC;
class CMRInControllerC;
class RTCM2InControllerC;

class RtmeInVisitorC {
public:
    virtual ~RtmeInVisitorC() = default;
    virtual void visitRtmeIn(RtmeInControllerC*) {}
    virtual void visitRtmeInRTCM3(RTCM3InControllerC* input);
    virtual void visitRtmeInCMR(CMRInControllerC* input);
    virtual void visitRtmeInRTCM2(RTCM2InControllerC* input);
};

class RtmeInControllerLocalsC {
public:
    RtmeInControllerLocalsC() = default;
    virtual ~RtmeInControllerLocalsC() = default;
    RtmeInControllerLocalsC(const RtmeInControllerLocalsC&) = delete;
    RtmeInControllerLocalsC& operator=(const RtmeInControllerLocalsC&) = delete;

    // Counts one received reference message for the statistics.
    void countObservationMessage();
    [[nodiscard]] long getObservationStatistics(RtmeInObservationStatT* stat);
    [[nodiscard]] long getLastMessageTime(BSS::TIM::GpsC* time);
    // The device controller is a gateway whose FKP corrections are applied.
    bool isFKPApplied();
    void setDeviceController(COM::DevControllerC* controller);
    COM::DevControllerC* getDeviceController();

    // Faults of the stream that the format input met and could not hand
    // on: epochs lost because the next message started another one, and
    // engine calls that refused the data.
    void noteInterruptedEpoch() { ++m_interruptedEpochs; }
    void noteEngineRefusal() { ++m_engineRefusals; }
    unsigned long getInterruptedEpochs() const { return m_interruptedEpochs.load(); }
    unsigned long getEngineRefusals() const { return m_engineRefusals.load(); }

    // A source-table retrieval waits on the client outside the mutex: a
    // client taken out of its place is stopped and deleted only once every
    // retrieval begun before has ended.
    BSS::TSK::UseCountC m_retrievals;

    BSS::TSK::SubjectC m_obsMsgSubject;
    BSS::TSK::MutexC m_mutex;
    COM::InBetweenPortC m_port;
    NtripClientC* m_ntripClient = nullptr;

private:
    static constexpr int BINS = 6;
    // Moves to `bin`, clearing the bins that passed without messages.
    void advanceTo(uint8_t bin);

    uint16_t m_bins[BINS] = {};
    uint16_t m_total = 0;
    uint16_t m_count = 0;
    uint8_t m_lastBin = 0;
    uint32_t m_minInterval = 0;
    uint32_t m_prevInterval = 0;
    BSS::TIM::GpsC m_lastTime;
    BSS::TIM::GpsC m_firstTime;
    bool m_firstValid = false;
    COM::DevControllerC* m_devController = nullptr;
    std::atomic<unsigned long> m_interruptedEpochs{0};
    std::atomic<unsigned long> m_engineRefusals{0};
};

class RtmeInControllerC : public InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_KIND = 2;

    ~RtmeInControllerC() override;

    BSS::TSK::SubjectC* getObsMsgSubject() { return &m_poLocals->m_obsMsgSubject; }
    void setReader(BSS::BIO::ReaderC* reader) override { m_poLocals->m_port.setReader(reader); }
    void setWriter(BSS::BIO::WriterC* writer) override { m_poLocals->m_port.setWriter(writer); }
    void setDeviceController(COM::DevControllerC* controller) override;

    // Notified by an RTCM 2 input whose stream has another layout than its
    // configured version; null for the other formats.
    virtual BSS::TSK::SubjectC* getRtcm2VersionCheckSubject() { return nullptr; }
    virtual void accept(RtmeInVisitorC* visitor) { visitor->visitRtmeIn(this); }
    // What the reference station reported about itself (CMR) and the last
    // RTCM 1/2 code-correction epoch (RTCM 2); RC_NA for the formats that
    // carry no such data, and until it came.
    [[nodiscard]] virtual long getRtmeInReferenceBatteryStatus(BatteryStatusCMRReferenceT*) { return CPI::RC_NA; }
    [[nodiscard]] virtual long getRtmeInReferenceBatteryStatus(BatteryStatusArvenaReferenceT*) { return CPI::RC_NA; }
    [[nodiscard]] virtual long getRtmeInReferenceMemoryStatus(MemoryStatusCMRReferenceT*) { return CPI::RC_NA; }
    [[nodiscard]] virtual long getRtmeInReferenceMemoryStatus(MemoryStatusArvenaReferenceT*) { return CPI::RC_NA; }
    [[nodiscard]] virtual long getRtmeInReferenceLoggingRate(unsigned long*) { return CPI::RC_NA; }
    [[nodiscard]] virtual long getCurrentRtmeInObservationRtcmMsg1_2(RtmeInRtcm1_2ObservationDataT*)
    {
        return CPI::RC_NA;
    }

    // Replaces the NTRIP client (none when `enable` is false). RC_IVPARAM,
    // and no client, when the settings would break the request. The old
    // client is gone at once for new callers; the call returns once source
    // table retrievals already running on it have ended (up to a minute).
    [[nodiscard]] long enableNtrip(bool enable, const NtripClientSettingsT* settings);
    BSS::TSK::SubjectC* getNtripSubject();
    bool isNtripClientOnline();
    [[nodiscard]] long getSourceTable(std::vector<SourceTableT>* table);

    [[nodiscard]] long getRtmeInObservationStatistics(RtmeInObservationStatT* stat);
    [[nodiscard]] long getCurrentRtmeInObservation(RtmeInObservationDataT* observation);
    [[nodiscard]] long getCurrentRtmeInStationInfo(RtmeInReferenceStationT* station, eRefSensorType* sensor,
                                                   char antennaName[32]);
    [[nodiscard]] long getRtmeInReferenceId(unsigned short* id);
    [[nodiscard]] long getRtmeInTimeLastReferenceObservation(BSS::TIM::GpsC* time);

    unsigned long getInterruptedEpochs() const { return m_poLocals->getInterruptedEpochs(); }
    unsigned long getEngineRefusals() const { return m_poLocals->getEngineRefusals(); }

protected:
    // Takes ownership of `locals`, which must not be null.
    explicit RtmeInControllerC(RtmeInControllerLocalsC* locals);

    RtmeInControllerLocalsC* m_poLocals;
};

} // namespace CDV::REL
