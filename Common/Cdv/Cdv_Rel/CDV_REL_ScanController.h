#pragma once
// Scans a port for the reference stations heard on it: RTCM 2, RTCM 3 and
// CMR decoder chains read the same bytes, and every station's messages are
// merged into the stream kinds the outputs know (eRtmeMsg). The list holds
// at most ten entries; every new or changed entry is announced with its
// index.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiConsumer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiDecoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiConsumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiDecoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiConsumer.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiDecoder.h"

#include <memory>

namespace BSS::BIO {
class ReaderC;
}

namespace CDV::REL {

struct RtmeInScanInfoT {
    uint16_t unStationId;
    eRtmeMsg eMsg;
    BSS::TIM::GpsC oRecvTime;
    uint32_t ulLatency; // milliseconds between now and the message's own time
};

class ScanControllerC;

class ScanProcessorC {
public:
    explicit ScanProcessorC(ScanControllerC* owner) : m_owner(owner) {}
    virtual ~ScanProcessorC() = default;
    // May two kinds of one station show as one entry, and as which.
    virtual bool combine(eRtmeMsg incoming, eRtmeMsg existing, eRtmeMsg* merged) const;

protected:
    void report(const BSS::TIM::GpsC& messageTime, uint16_t stationId, eRtmeMsg msg);
    void reportExisting(uint16_t stationId, eRtmeMsg msg);

private:
    ScanControllerC* m_owner;
};

class RTCM2ScanProcessorC : public CIO::RTCM2::RTCM2HiConsumerC, public ScanProcessorC {
public:
    using ScanProcessorC::ScanProcessorC;
    bool combine(eRtmeMsg incoming, eRtmeMsg existing, eRtmeMsg* merged) const override;
    void procMsg1(const CIO::RTCM2::Msg1T* msg, long count) override;
    void procMsg18_v22_23(const CIO::RTCM2::Msg18_v22_23T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg18_19); }
    void procMsg18_v21(const CIO::RTCM2::Msg18_v21T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg18_19); }
    void procMsg19_v22_23(const CIO::RTCM2::Msg19_v22_23T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg18_19); }
    void procMsg19_v21(const CIO::RTCM2::Msg19_v21T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg18_19); }
    void procMsg20_v22_23(const CIO::RTCM2::Msg20_v22_23T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg20_21); }
    void procMsg20_v21(const CIO::RTCM2::Msg20_v21T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg20_21); }
    void procMsg21_v22_23(const CIO::RTCM2::Msg21_v22_23T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg20_21); }
    void procMsg21_v21(const CIO::RTCM2::Msg21_v21T* msg, long) override { observation(msg->header, msg->obsHeader, eRtcm2Msg20_21); }

private:
    void observation(const CIO::RTCM2::CommonHeaderT& header, const CIO::RTCM2::Msg18to21HeaderT& obs, eRtmeMsg msg);
};

class RTCM3ScanProcessorC : public CIO::RTCM3::RTCM3HiConsumerC, public ScanProcessorC {
public:
    using ScanProcessorC::ScanProcessorC;
    void proc1001(const CIO::RTCM3::MsgHeader1T* h, const CIO::RTCM3::Msg1001EntryT*, unsigned) override { observation(*h); }
    void proc1002(const CIO::RTCM3::MsgHeader1T* h, const CIO::RTCM3::Msg1002EntryT*, unsigned) override { observation(*h); }
    void proc1003(const CIO::RTCM3::MsgHeader1T* h, const CIO::RTCM3::Msg1003EntryT*, unsigned) override { observation(*h); }
    void proc1004(const CIO::RTCM3::MsgHeader1T* h, const CIO::RTCM3::Msg1004EntryT*, unsigned) override { observation(*h); }

private:
    void observation(const CIO::RTCM3::MsgHeader1T& header);
};

class CMRScanProcessorC : public CIO::CMR::CMRHiConsumerC, public ScanProcessorC {
public:
    using ScanProcessorC::ScanProcessorC;
    bool combine(eRtmeMsg incoming, eRtmeMsg existing, eRtmeMsg* merged) const override;
    void procCMR0(const CIO::CMR::CMR0HdrT* header, const CIO::CMR::CMR0ChanT*, unsigned) override;
    void procArvena7_0(const CIO::CMR::Arvena7_0HdrT* header, const CIO::CMR::Arvena7_0ChanT*, unsigned) override
    {
        reportExisting(header->uiStationId, eCmrArvena7_0);
    }
    void procCMRPlus1(const CIO::CMR::CMRPlus1MsgT* msg) override { reportExisting(msg->uiStationId, eCmrPlus); }
    void procCMRPlus2(const CIO::CMR::CMRPlus2MsgT* msg) override { reportExisting(msg->uiStationId, eCmrPlus); }
    void procCMRPlus3(const CIO::CMR::CMRPlus3MsgT* msg) override { reportExisting(msg->uiStationId, eCmrPlus); }
};

class ScanControllerC {
public:
    static constexpr unsigned char MAX_ENTRIES = 10;

    ScanControllerC();
    // The owner sets the reader to none first.
    ~ScanControllerC();
    ScanControllerC(const ScanControllerC&) = delete;
    ScanControllerC& operator=(const ScanControllerC&) = delete;

    void setReader(BSS::BIO::ReaderC* reader);
    void reinit();
    BSS::TSK::SubjectC* getRtmeInScanInfoSubject() { return &m_subject; }
    void getRtmeInScanInfoList(RtmeInScanInfoT list[MAX_ENTRIES], unsigned char& count);

private:
    friend class ScanProcessorC;
    void NewRtmeInScanInfo(const RtmeInScanInfoT& info, const ScanProcessorC* proc);
    void UpdateExistingMessage(uint16_t stationId, eRtmeMsg msg, const ScanProcessorC* proc);

    RtmeInScanInfoT m_list[MAX_ENTRIES] = {};
    unsigned char m_count = 0;
    BSS::TSK::SubjectC m_subject;
    // Guards the station list. The reader's task takes it while it holds
    // the reader's consumer list (a message arriving), so it is never held
    // while attaching to or detaching from a reader.
    BSS::TSK::MutexC m_mutex;
    // Guards m_reader: taken only by setReader, before the reader's list.
    BSS::TSK::MutexC m_readerMutex;
    BSS::BIO::ReaderC* m_reader = nullptr;
    CIO::RTCM2::RTCM2DecoderC m_rtcm2Decoder;
    CIO::RTCM2::RTCM2HiDecoderC m_rtcm2HiDecoder;
    std::unique_ptr<RTCM2ScanProcessorC> m_rtcm2Processor;
    CIO::RTCM3::RTCM3DecoderC m_rtcm3Decoder;
    CIO::RTCM3::RTCM3HiDecoderC m_rtcm3HiDecoder;
    std::unique_ptr<RTCM3ScanProcessorC> m_rtcm3Processor;
    CIO::CMR::CMRDecoderC m_cmrDecoder;
    CIO::CMR::CMRHiScanDecoderC m_cmrHiDecoder;
    std::unique_ptr<CMRScanProcessorC> m_cmrProcessor;
};

} // namespace CDV::REL
