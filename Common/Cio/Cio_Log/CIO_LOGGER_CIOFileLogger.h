#pragma once
// A QX2 file logger that also logs CMR, RTCM 2 and RTCM 3 frames, each
// wrapped in a QX2 frame of its own id. The wrappers are writers (for an
// encoder's copy output) and frame consumers (for a frame decoder).
#include "Cio/Cio_Cmr/CIO_CMR_CMRConsumer.h"
#include "Cio/Cio_Log/CIO_QX2_QX2FileLogger.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Consumer.h"

namespace CIO::LOGGER {

class CIOFileLoggerC;

class CMRWriteWrapperC : public BSS::BIO::WriterC, public CIO::CMR::CMRConsumerC {
public:
    explicit CMRWriteWrapperC(CIOFileLoggerC& logger) : m_logger(logger) {}
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}
    void procCMR(const unsigned char* packet) override;

private:
    CIOFileLoggerC& m_logger;
};

class RTCM2WriteWrapperC : public BSS::BIO::WriterC, public CIO::RTCM2::RTCM2ConsumerC {
public:
    explicit RTCM2WriteWrapperC(CIOFileLoggerC& logger) : m_logger(logger) {}
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}
    void procRTCM2(const unsigned char* frame) override;

private:
    CIOFileLoggerC& m_logger;
};

class RTCM3WriteWrapperC : public BSS::BIO::WriterC, public CIO::RTCM3::RTCM3ConsumerC {
public:
    explicit RTCM3WriteWrapperC(CIOFileLoggerC& logger) : m_logger(logger) {}
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}
    void procRTCM3(const unsigned char* frame) override;

private:
    CIOFileLoggerC& m_logger;
};

class CIOFileLoggerC : public CIO::QX2::QX2FileLoggerC {
public:
    static constexpr unsigned char CMR_ID = 0xC1;
    static constexpr unsigned char RTCM2_ID = 0x0F;
    static constexpr unsigned char RTCM3_ID = 0xC3;

    using CIO::QX2::QX2FileLoggerC::QX2FileLoggerC;

    virtual CMRWriteWrapperC* getCMRWriteWrapper() { return &m_cmr; }
    virtual RTCM2WriteWrapperC* getRTCM2WriteWrapper() { return &m_rtcm2; }
    virtual RTCM3WriteWrapperC* getRTCM3WriteWrapper() { return &m_rtcm3; }

protected:
    friend class CMRWriteWrapperC;
    friend class RTCM2WriteWrapperC;
    friend class RTCM3WriteWrapperC;
    // From the status byte to the end of the data: no STX, checksum or ETX.
    virtual void wrapCMR(const unsigned char* bytes, unsigned short length);
    virtual void wrapRTCM2(const unsigned char* bytes, unsigned short length);
    // The length bytes and the message: no preamble and no CRC.
    virtual void wrapRTCM3(const unsigned char* bytes, unsigned short length);

private:
    CMRWriteWrapperC m_cmr{*this};
    RTCM2WriteWrapperC m_rtcm2{*this};
    RTCM3WriteWrapperC m_rtcm3{*this};
};

} // namespace CIO::LOGGER
