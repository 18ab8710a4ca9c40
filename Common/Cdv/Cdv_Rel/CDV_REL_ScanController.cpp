/*
 * Decoded RTCM 2, RTCM 3 and CMR messages end in a processor for their format, which turns them
 * into a station id, a stream kind and, where it uses the message's time, a latency. The processor
 * hands these to the controller, which looks for the station in its list and asks that same
 * processor whether the two kinds may share an entry. One mutex covers the list and another the
 * attached reader. Observers are notified with the entry's index after the list lock is released.
 */
#include "Cdv/Cdv_Rel/CDV_REL_ScanController.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"

#include <cmath>

namespace CDV::REL {

// RTCM 3 keeps this base rule, so its messages never alter an entry of another format; a station
// heard in both CMR and RTCM 3 gets two entries.
bool ScanProcessorC::combine(eRtmeMsg incoming, eRtmeMsg existing, eRtmeMsg* merged) const
{
    if (incoming != existing) {
        return false;
    }
    *merged = incoming;
    return true;
}

void ScanProcessorC::report(const BSS::TIM::GpsC& messageTime, uint16_t stationId, eRtmeMsg msg)
{
    RtmeInScanInfoT info{};
    info.unStationId = stationId;
    info.eMsg = msg;
    info.oRecvTime = BSS::TIM::GpsC::getCurrentTime();
    const int64_t latency = info.oRecvTime.getTotalMs() - messageTime.getTotalMs();
    // The difference is taken without sign, so a message stamped 200 ms ahead of the local clock
    // reports 200, and a gap too large for 32 bits is capped instead of wrapping.
    info.ulLatency = static_cast<uint32_t>(std::min<int64_t>(std::llabs(latency), UINT32_MAX));
    m_owner->NewRtmeInScanInfo(info, this);
}

void ScanProcessorC::reportExisting(uint16_t stationId, eRtmeMsg msg) { m_owner->UpdateExistingMessage(stationId, msg, this); }

bool RTCM2ScanProcessorC::combine(eRtmeMsg incoming, eRtmeMsg existing, eRtmeMsg* merged) const
{
    // The existing entry may come from another format; kinds above the RTCM 2 range are refused
    // here.
    if (incoming > eRtcm2Msg1_2_20_21 || existing > eRtcm2Msg1_2_20_21) {
        return false;
    }
    if (incoming == existing) {
        *merged = incoming;
        return true;
    }
    // Sorting by enum value makes the result independent of arrival order: 18_19 (2) meeting an
    // entry of 1_2 (0) gives 1_2_18_19 (4), and so does the reverse.
    const eRtmeMsg low = std::min(incoming, existing);
    const eRtmeMsg high = std::max(incoming, existing);
    if (low == eRtcm2Msg1_2 && (high == eRtcm2Msg18_19 || high == eRtcm2Msg1_2_18_19)) {
        *merged = eRtcm2Msg1_2_18_19;
    } else if (low == eRtcm2Msg1_2 && (high == eRtcm2Msg20_21 || high == eRtcm2Msg1_2_20_21)) {
        *merged = eRtcm2Msg1_2_20_21;
    } else if (low == eRtcm2Msg18_19 && high == eRtcm2Msg1_2_18_19) {
        *merged = eRtcm2Msg1_2_18_19;
    } else if (low == eRtcm2Msg20_21 && high == eRtcm2Msg1_2_20_21) {
        *merged = eRtcm2Msg1_2_20_21;
    } else {
        // Message 9 with another kind, or 18_19 with 20_21, stays in separate entries.
        return false;
    }
    return true;
}

void RTCM2ScanProcessorC::procMsg1(const CIO::RTCM2::Msg1T* msg, long)
{
    BSS::TIM::GpsC time;
    time.setFromRTCMZCount(msg->header.unZCount);
    report(time, msg->header.unStationId, msg->header.uiMessageId == 1 ? eRtcm2Msg1_2 : eRtcm2Msg9_2);
}

void RTCM2ScanProcessorC::observation(const CIO::RTCM2::CommonHeaderT& header,
                                      const CIO::RTCM2::Msg18to21HeaderT& obs, eRtmeMsg msg)
{
    BSS::TIM::GpsC time;
    time.setFromRTCMZCount(header.unZCount);
    // The Z count gives the base time; the header's time of measurement is scaled by 0.001,
    // rounded to the nearest integer and added, so 1600 adds 2.
    time += static_cast<uint32_t>(std::lround(obs.ulTimeOfMeasurement * 0.001));
    report(time, header.unStationId, msg);
}

void RTCM3ScanProcessorC::observation(const CIO::RTCM3::MsgHeader1T& header)
{
    BSS::TIM::GpsC time;
    time.setFromRtcm3EpochTime(header.ulEpochTime);
    report(time, header.unStationId, eRtcm3);
}

bool CMRScanProcessorC::combine(eRtmeMsg incoming, eRtmeMsg existing, eRtmeMsg* merged) const
{
    const auto cmrKind = [](eRtmeMsg m) { return m == eCmrArvena7_0 || m == eCmr || m == eCmrPlus; };
    if (!cmrKind(incoming) || !cmrKind(existing)) {
        return false;
    }
    if (incoming == existing) {
        *merged = incoming;
        return true;
    }
    // Plain eCmr gives way to the more specific kind, whichever came first. An entry raised to
    // eCmrPlus therefore stays so when further eCmr messages arrive.
    if (incoming == eCmr || existing == eCmr) {
        *merged = incoming == eCmr ? existing : incoming;
        return true;
    }
    return false;
}

void CMRScanProcessorC::procCMR0(const CIO::CMR::CMR0HdrT* header, const CIO::CMR::CMR0ChanT*, unsigned)
{
    BSS::TIM::GpsC time;
    time.setFromCMREpochTime(header->ulEpochTime);
    report(time, header->uiStationId, eCmr);
}

ScanControllerC::ScanControllerC()
    : m_rtcm2Processor(std::make_unique<RTCM2ScanProcessorC>(this)),
      m_rtcm3Processor(std::make_unique<RTCM3ScanProcessorC>(this)),
      m_cmrProcessor(std::make_unique<CMRScanProcessorC>(this))
{
    // Each chain runs from low-level decoder to high-level decoder to processor, and the
    // destructor undoes these links from the processor end.
    m_rtcm2Decoder.attach(&m_rtcm2HiDecoder);
    m_rtcm2HiDecoder.attach(m_rtcm2Processor.get());
    m_rtcm3Decoder.attach(&m_rtcm3HiDecoder);
    m_rtcm3HiDecoder.attach(m_rtcm3Processor.get());
    m_cmrDecoder.attach(&m_cmrHiDecoder);
    m_cmrHiDecoder.attach(m_cmrProcessor.get());
    const CIO::RefStnAcceptanceT everyStation{CIO::ACCEPT_ALL, 0};
    m_rtcm2HiDecoder.SetRefStnAcceptance(everyStation);
    m_rtcm3HiDecoder.SetRefStnAcceptance(everyStation);
    m_cmrHiDecoder.SetRefStnAcceptance(everyStation);
}

ScanControllerC::~ScanControllerC()
{
    m_cmrHiDecoder.detach(m_cmrProcessor.get());
    m_cmrDecoder.detach(&m_cmrHiDecoder);
    m_rtcm3HiDecoder.detach(m_rtcm3Processor.get());
    m_rtcm3Decoder.detach(&m_rtcm3HiDecoder);
    m_rtcm2HiDecoder.detach(m_rtcm2Processor.get());
    m_rtcm2Decoder.detach(&m_rtcm2HiDecoder);
}

void ScanControllerC::setReader(BSS::BIO::ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_readerMutex);
    // Returning early for the same reader avoids attaching the decoders twice. A null reader just
    // detaches them.
    if (reader == m_reader) {
        return;
    }
    if (m_reader != nullptr) {
        m_reader->detach(&m_rtcm2Decoder);
        m_reader->detach(&m_rtcm3Decoder);
        m_reader->detach(&m_cmrDecoder);
    }
    if (reader != nullptr) {
        reader->attach(&m_rtcm2Decoder);
        reader->attach(&m_rtcm3Decoder);
        reader->attach(&m_cmrDecoder);
    }
    m_reader = reader;
}

void ScanControllerC::reinit()
{
    BSS::TSK::GuardC guard(m_mutex);
    for (RtmeInScanInfoT& entry : m_list) {
        entry = RtmeInScanInfoT{};
    }
    m_count = 0;
}

// The caller's array needs room for all ten slots, since unused ones are copied too. List and
// count are taken under one lock and so agree.
void ScanControllerC::getRtmeInScanInfoList(RtmeInScanInfoT list[MAX_ENTRIES], unsigned char& count)
{
    BSS::TSK::GuardC guard(m_mutex);
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        list[i] = m_list[i];
    }
    count = m_count;
}

// A station can hold several entries, so the search goes on past kinds that do not combine.
// Repeats and kinds already covered by an entry return without a notification.
void ScanControllerC::NewRtmeInScanInfo(const RtmeInScanInfoT& info, const ScanProcessorC* proc)
{
    int announce = -1;
    {
        BSS::TSK::GuardC guard(m_mutex);
        for (unsigned char i = 0; i < m_count; ++i) {
            RtmeInScanInfoT& entry = m_list[i];
            if (entry.unStationId != info.unStationId) {
                continue;
            }
            if (entry.eMsg == info.eMsg) {
                return;
            }
            eRtmeMsg merged = entry.eMsg;
            if (!proc->combine(info.eMsg, entry.eMsg, &merged)) {
                continue;
            }
            if (merged == entry.eMsg) {
                return;
            }
            entry.eMsg = merged;
            entry.ulLatency = info.ulLatency;
            announce = i;
            break;
        }
        if (announce < 0) {
            // With ten entries stored, a new one is dropped silently, while existing entries can
            // still be merged.
            if (m_count == MAX_ENTRIES) {
                return;
            }
            m_list[m_count] = info;
            announce = m_count++;
        }
    }
    m_subject.notify(static_cast<unsigned short>(announce), 0);
}

// Serves messages reported without a time, so it never adds an entry: an eCmrPlus message counts
// once eCmr has listed its station.
void ScanControllerC::UpdateExistingMessage(uint16_t stationId, eRtmeMsg msg, const ScanProcessorC* proc)
{
    int announce = -1;
    {
        BSS::TSK::GuardC guard(m_mutex);
        for (unsigned char i = 0; i < m_count; ++i) {
            RtmeInScanInfoT& entry = m_list[i];
            eRtmeMsg merged = entry.eMsg;
            if (entry.unStationId != stationId || entry.eMsg == msg || !proc->combine(msg, entry.eMsg, &merged)) {
                continue;
            }
            if (merged != entry.eMsg) {
                entry.eMsg = merged;
                announce = i;
            }
            break;
        }
    }
    if (announce >= 0) {
        m_subject.notify(static_cast<unsigned short>(announce), 0);
    }
}

} // namespace CDV::REL
