#pragma once
// Turns CMR packets into message records: CMR types 0, 1 and 2, the own
// type-7 messages and the CMR+ station blocks assembled from their pages.
// A message whose counts do not fit its packet or record is dropped and
// counted.
#include "Cio/Cio_Cmr/CIO_CMR_CMRConsumer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiReader.h"
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"

#include <atomic>

namespace CIO::CMR {

class CMRHiDecoderC : public CMRConsumerC, public CMRHiReaderC {
public:
    static constexpr unsigned BLOCK_BUFFER_SIZE = 128;

    void procCMR(const unsigned char* packet) override;
    void SetRefStnAcceptance(const RefStnAcceptanceT& acceptance) { m_filter.set(acceptance); }
    RefStnAcceptanceT getRefStnAcceptance() const { return m_filter.get(); }
    bool CheckReferenceId(const unsigned char* packet);

    unsigned long getRejectedMessages() const { return m_rejected.load(); }

protected:
    virtual void convertCMRPlus(const unsigned char* packet);
    void reject() { ++m_rejected; }

private:
    void convertCMR(const unsigned char* packet);
    void convertCMR0(const unsigned char* data, unsigned length);
    void convertCMR1(const unsigned char* data, unsigned length);
    void convertCMR2(const unsigned char* data, unsigned length);
    void convertArvena(const unsigned char* packet);
    void convertArvena7_0(const unsigned char* data, unsigned length);
    void convertArvena7_1(const unsigned char* data, unsigned length);
    void decodeScrollingMsg(const unsigned char* data, unsigned length, unsigned char stationByte,
                            unsigned char page, unsigned char lastPage);
    void convertCMRPlusComplete(unsigned char stationByte);
    void resetCollection();

    RefStnFilterC m_filter;
    std::atomic<unsigned long> m_rejected{0};
    // CMR+ page collection
    unsigned char m_plusStation = 0;
    unsigned char m_plusExpectedPage = 0;
    unsigned m_plusCollected = 0;
    unsigned char m_plusBlock[BLOCK_BUFFER_SIZE] = {};
};

// For the correction-format scan: every CMR+ packet is a sign of a station
// at once, without assembling pages.
class CMRHiScanDecoderC : public CMRHiDecoderC {
protected:
    void convertCMRPlus(const unsigned char* packet) override;
};

} // namespace CIO::CMR
