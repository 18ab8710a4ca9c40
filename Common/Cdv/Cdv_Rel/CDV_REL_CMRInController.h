#pragma once
// The CMR correction input: port bytes through the packet and message
// decoders into the processor that feeds the position engine, and the
// status a CMR reference station reports about itself (battery, memory,
// logging rate).
#include "Cdv/Cdv_Rel/CDV_REL_CMRProc.h"
#include "Cdv/Cdv_Rel/CDV_REL_CorrectionInputChain.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiDecoder.h"
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"

namespace CDV::REL {

// What a reference station reported about itself: kind 1 from the CMR
// headers, kind 2 from the own type 7.1; kind 0 while none came.
struct CMRStationStatusT {
    uint8_t kind;
    uint32_t stationId;
    BSS::TIM::GpsC time;
    bool lowBattery;
    bool lowMemory;
    BatteryStatusArvenaReferenceT battery;
    MemoryStatusArvenaReferenceT memory;
    uint16_t loggingRateMs; // 0xFFFF not known
};

class CMRInControllerLocalsC : public RtmeInControllerLocalsC {
public:
    CMRInControllerLocalsC();
    ~CMRInControllerLocalsC() override;

    // Replaces the record of the status's kind, under the input lock.
    void storeStatus(const CMRStationStatusT& status);

    CorrectionInputChainT<CIO::CMR::CMRDecoderC, CIO::CMR::CMRHiDecoderC, CMRProcessorC, CIO::CMR::CMRReaderC> m_chain;
    CMRStationStatusT m_cmrStatus{};
    CMRStationStatusT m_ownStatus{};
};

class CMRInControllerC : public RtmeInControllerC {
public:
    CMRInControllerC();

    // Another packet source in place of the port's (a replay); null goes
    // back to the port.
    void setCMRReader(CIO::CMR::CMRReaderC* reader);
    CIO::CMR::CMRReaderC* getCMRDecoder() { return &m_poCmrLocals->m_chain.m_decoder; }
    void SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance);
    void SetIonoCorrectionApplied(bool applied);
    void accept(RtmeInVisitorC* visitor) override { visitor->visitRtmeInCMR(this); }

    [[nodiscard]] long getRtmeInReferenceBatteryStatus(BatteryStatusArvenaReferenceT* status) override;
    [[nodiscard]] long getRtmeInReferenceBatteryStatus(BatteryStatusCMRReferenceT* status) override;
    [[nodiscard]] long getRtmeInReferenceMemoryStatus(MemoryStatusArvenaReferenceT* status) override;
    [[nodiscard]] long getRtmeInReferenceMemoryStatus(MemoryStatusCMRReferenceT* status) override;
    [[nodiscard]] long getRtmeInReferenceLoggingRate(unsigned long* rateMs) override;

    // Messages dropped because their counts did not fit the decoder's or the
    // processor's records.
    unsigned long getRejectedMessages() const
    {
        return m_poCmrLocals->m_chain.m_hiDecoder.getRejectedMessages() + m_poCmrLocals->m_chain.m_processor.getRejectedMessages();
    }

protected:
    explicit CMRInControllerC(CMRInControllerLocalsC* locals);

private:
    CMRInControllerLocalsC* m_poCmrLocals;
};

} // namespace CDV::REL
