#pragma once
// Writes RTCM 2 messages: builds the frame of each record (header, fixed
// part, entries, fill bits to the word boundary, N), hands the frame bytes
// to the log writer and the words to the port through the frame encoder.
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Encoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiConsumer.h"

namespace BSS::BIO {
class BitCollectorC;
class WriterC;
} // namespace BSS::BIO

namespace CIO::RTCM2 {

class RTCM2HiEncoderC : public RTCM2HiConsumerC {
public:
    explicit RTCM2HiEncoderC(BSS::BIO::WriterC* port = nullptr);
    RTCM2HiEncoderC(const RTCM2HiEncoderC& other);
    RTCM2HiEncoderC& operator=(const RTCM2HiEncoderC& other);

    void setWritePort(BSS::BIO::WriterC* port);
    void setLogWriter(BSS::BIO::WriterC* log) { m_log = log; }
    RTCM2EncoderC* getEncoder() { return &m_encoder; }

    void procMsg1(const Msg1T* message, long count) override;
    void procMsg2(const Msg2T* message, long count) override;
    void procMsg3(const Msg3T* message) override;
    void procMsg18_v22_23(const Msg18_v22_23T* message, long count) override;
    void procMsg18_v21(const Msg18_v21T* message, long count) override;
    void procMsg19_v22_23(const Msg19_v22_23T* message, long count) override;
    void procMsg19_v21(const Msg19_v21T* message, long count) override;
    void procMsg20_v22_23(const Msg20_v22_23T* message, long count) override;
    void procMsg20_v21(const Msg20_v21T* message, long count) override;
    void procMsg21_v22_23(const Msg21_v22_23T* message, long count) override;
    void procMsg21_v21(const Msg21_v21T* message, long count) override;
    void procMsg22(const Msg22T* message) override;
    void procMsg23(const Msg23T* message) override;
    void procMsg24(const Msg24T* message) override;
    void procMsg59_SPVR(const Msg59SPVRT* message, long count) override;
    void procMsg59_AdVVR(const Msg59AdVVRT* message, long count) override;

    // Fill bits 1, 0, 1, ... up to the word boundary; the frame length in bytes.
    static unsigned short completeRTCM2Msg(unsigned short bufferSize, BSS::BIO::BitCollectorC& bits);

private:
    template <class RecordT>
    void encodeObservations(const RecordT& record, long count);
    // Completes the frame, sets N and writes it out.
    void send(unsigned char* buffer, unsigned short bufferSize, BSS::BIO::BitCollectorC& bits);

    BSS::BIO::WriterC* m_port;
    BSS::BIO::WriterC* m_log = nullptr;
    RTCM2EncoderC m_encoder;
};

} // namespace CIO::RTCM2
