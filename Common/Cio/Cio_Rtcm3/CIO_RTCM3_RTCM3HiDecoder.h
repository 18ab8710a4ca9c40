#pragma once
// Turns RTCM 3 frames into message records: station filter first, then one
// conversion per message number. A message whose counts do not fit its
// payload or its record is dropped and counted.
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Consumer.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiReader.h"

#include <atomic>

namespace BSS::BIO {
class BitExtractorC;
}

namespace CIO::RTCM3 {

class RTCM3HiDecoderC : public RTCM3ConsumerC, public RTCM3HiReaderC {
public:
    void procRTCM3(const unsigned char* frame) override;
    void SetRefStnAcceptance(const RefStnAcceptanceT& acceptance) { m_filter.set(acceptance); }
    RefStnAcceptanceT getRefStnAcceptance() const { return m_filter.get(); }
    bool CheckReferenceId(const unsigned char* frame);
    static void convertHeader1(BSS::BIO::BitExtractorC& bits, MsgHeader1T& header);

    // Messages of a known number dropped because they did not fit.
    unsigned long getRejectedMessages() const { return m_rejected.load(); }

protected:
    virtual void convert1001(const unsigned char* frame);
    virtual void convert1002(const unsigned char* frame);
    virtual void convert1003(const unsigned char* frame);
    virtual void convert1004(const unsigned char* frame);
    virtual void convert1005(const unsigned char* frame);
    virtual void convert1006(const unsigned char* frame);
    virtual void convert1007(const unsigned char* frame);
    virtual void convert1008(const unsigned char* frame);
    virtual void convert1013(const unsigned char* frame);
    void reject() { ++m_rejected; }

private:
    template <class EntryT>
    [[nodiscard]] bool convertObservations(const unsigned char* frame, MsgHeader1T& header, EntryT* entries);
    [[nodiscard]] bool convertReferencePoint(const unsigned char* frame, Msg1005ContentT& content, uint16_t* height);
    [[nodiscard]] bool convertDescriptor(BSS::BIO::BitExtractorC& bits, char* text);

    RefStnFilterC m_filter;
    std::atomic<unsigned long> m_rejected{0};
};

} // namespace CIO::RTCM3
