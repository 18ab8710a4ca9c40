#pragma once
// Replays a recorded QX2 log into the firmware: decodes the file's frames,
// unwraps the correction messages the log carries inside QX2 and hands each
// kind to its own reader; the log's time stamps drive the firmware clock,
// optionally paced to real time, and the replay can be gated until a start
// time.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRReader.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Reader.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Reader.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Reader.h"
#include "Qcf/Qcf_Itf/QCF_ITF_ReplayDispatcher.h"

#include <atomic>
#include <memory>

namespace BSS::BIO {
class ReaderC;
}
namespace BSS::HAL {
class ReaderTaskC;
}

namespace QMN::DBG {

class ReplayDispatcherC : public QCF::ITF::ReplayDispatcherC, public CIO::QX2::QX2ConsumerC {
public:
    // Mask bits.
    static constexpr unsigned long MODE_MASK = 0x0F;
    static constexpr unsigned long MODE_PACED = 1;
    static constexpr unsigned long WAIT_FOR_START = 0x10;
    static constexpr unsigned long DROP_WRAPPED_QX2 = 0x20;
    static constexpr unsigned long DROP_MSG_FF = 0x40;
    static constexpr long MAX_PACING_WAIT_MS = 5000;

    // Takes the port and its reader task; the task runs and stops with the
    // dispatcher.
    ReplayDispatcherC(BSS::BIO::ReaderC* port, BSS::HAL::ReaderTaskC* readerTask, unsigned long mask,
                      const BSS::TIM::GpsC& start);
    ~ReplayDispatcherC() override;

    CIO::QX2::QX2ReaderC* getQX2Reader() override { return &m_qx2Reader; }
    CIO::CMR::CMRReaderC* getCMRReader() override { return &m_cmrReader; }
    CIO::RTCM2::RTCM2ReaderC* getRTCM2Reader() override { return &m_rtcm2Reader; }
    CIO::RTCM3::RTCM3ReaderC* getRTCM3Reader() override { return &m_rtcm3Reader; }

    // One complete frame of the log.
    void procMsg(const unsigned char* frame);
    void procQX2(const unsigned char* frame) override { procMsg(frame); }

    bool isGated() const { return (m_mask & WAIT_FOR_START) != 0; }

private:
    // Readers that the dispatcher feeds.
    struct QX2OutC : CIO::QX2::QX2ReaderC {
        using QX2ReaderC::provideQX2;
    };
    struct CMROutC : CIO::CMR::CMRReaderC {
        using CMRReaderC::provideCMR;
    };
    struct RTCM2OutC : CIO::RTCM2::RTCM2ReaderC {
        using RTCM2ReaderC::provideRTCM2;
    };
    struct RTCM3OutC : CIO::RTCM3::RTCM3ReaderC {
        using RTCM3ReaderC::provideRTCM3;
    };

    void forward(const unsigned char* frame);
    void handleTime(const BSS::TIM::GpsC& time);
    void handleCMR(const unsigned char* frame, unsigned short frameLength);
    void handleRTCM3(const unsigned char* frame, unsigned short frameLength);

    QX2OutC m_qx2Reader;
    CMROutC m_cmrReader;
    RTCM2OutC m_rtcm2Reader;
    RTCM3OutC m_rtcm3Reader;
    CIO::QX2::QX2DecoderC m_decoder;
    std::unique_ptr<BSS::BIO::ReaderC> m_port;
    std::unique_ptr<BSS::HAL::ReaderTaskC> m_readerTask;
    BSS::TIM::GpsC m_start;
    std::atomic<unsigned long> m_mask;
    bool m_started = false;
};

} // namespace QMN::DBG
