#pragma once
// Turns measurement-engine QX2 frames into message records, one conversion
// per message id. A message is passed on only when its fields end within the
// frame; one that is cut short, carries impossible lengths or holds more
// components than its record has room for is dropped and counted.
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiReader.h"

#include <atomic>

namespace CIO::QX2 {

class QX2HiDecoderC : public QX2ConsumerC, public QX2HiReaderC {
public:
    void procQX2(const unsigned char* frame) override;

    // Messages of a known id dropped because they did not fit.
    unsigned long getRejectedMessages() const { return m_rejected.load(); }

protected:
    virtual void convert14(const unsigned char* frame);
    virtual void convert85(const unsigned char* frame);
    virtual void convert8D(const unsigned char* frame);
    virtual void convertA1(const unsigned char* frame);
    virtual void convert08(const unsigned char* frame);
    virtual void convert20(const unsigned char* frame);
    // Reads 0x21 and checks it, but passes nothing on.
    virtual void convert21(const unsigned char* frame);
    virtual void convert13(const unsigned char* frame);
    virtual void convert15(const unsigned char* frame);
    virtual void convertF0(const unsigned char* frame);
    virtual void convertFA(const unsigned char* frame);
    virtual void convertB0(const unsigned char* frame);
    virtual void convertCB(const unsigned char* frame);
    void reject() { ++m_rejected; }

private:
    void convert0D(const unsigned char* frame);
    void convert16(const unsigned char* frame);
    void convert88(const unsigned char* frame);
    void convert88Eph(const unsigned char* frame, bool withExt);
    void convert88Alm(const unsigned char* frame, bool withExt);
    void convert88Iono(const unsigned char* frame, bool withExt);
    void convert88Sf5(const unsigned char* frame, bool withExt);
    void convert88Sf4(const unsigned char* frame, bool withExt);
    void convertFF(const unsigned char* frame);

    std::atomic<unsigned long> m_rejected{0};
};

} // namespace CIO::QX2
