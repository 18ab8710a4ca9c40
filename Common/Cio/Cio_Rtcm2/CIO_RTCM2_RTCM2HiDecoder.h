#pragma once
// Turns RTCM 2 frames into message records: types 1, 2, 3, 9, 18 to 24 (18
// to 21 in the 2.1 or the 2.2/2.3 layout, chosen by the settings) and the
// type-59 layouts "SP" and "AdV". A frame too short for its fixed part is
// dropped and counted; lists end where their entries end.
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiReader.h"

#include <atomic>

namespace CIO::RTCM2 {

class RTCM2HiDecoderC : public RTCM2ConsumerC, public RTCM2HiReaderC {
public:
    static unsigned short getRTCM2Len(const unsigned char* frame);

    void applySettings(const structRTCM2HiDecSettings* settings);
    void SetRefStnAcceptance(const RefStnAcceptanceT& acceptance) { m_filter.set(acceptance); }
    RefStnAcceptanceT getRefStnAcceptance() const { return m_filter.get(); }
    bool CheckReferenceId(const unsigned char* frame);
    void procRTCM2(const unsigned char* frame) override;

    unsigned long getRejectedMessages() const { return m_rejected.load(); }

private:
    template <class RecordT>
    [[nodiscard]] bool convertObservations(const unsigned char* frame, RecordT& record, long& count);
    void convertMsg1(const unsigned char* frame);
    void convertMsg2(const unsigned char* frame);
    void convertMsg3(const unsigned char* frame);
    void convertMsg18to21(const unsigned char* frame, unsigned type);
    void convertMsg22(const unsigned char* frame);
    void convertMsg23(const unsigned char* frame);
    void convertMsg24(const unsigned char* frame);
    void convertMsg59_SPVR(const unsigned char* frame);
    void convertMsg59_AdVVR(const unsigned char* frame);
    void reject() { ++m_rejected; }

    std::atomic<uint16_t> m_version{22};
    std::atomic<bool> m_acceptSPVR{true};
    std::atomic<bool> m_acceptAdVVR{true};
    RefStnFilterC m_filter;
    std::atomic<unsigned long> m_rejected{0};
};

} // namespace CIO::RTCM2
