/*
 * Sets up and runs the receiving side of the RTCM 2 corrections. The setters configure the frame
 * decoder, message decoder and processor of one chain, which the locals object holds. In the other
 * direction, the corrections of a message 1/9 epoch are stored in the locals, from where a status
 * query copies them out. The input lock in the locals guards that stored copy and the processor
 * settings.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV::REL {

RTCM2InControllerLocalsC::RTCM2InControllerLocalsC() : m_chain(m_port, this) {}

RTCM2InControllerLocalsC::~RTCM2InControllerLocalsC() = default;

void RTCM2InControllerLocalsC::storeRtcm1_2Observation(const RtmeInRtcm1_2ObservationDataT& observation)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_rtcm1_2 = observation;
    // Set under the same lock as the copy, so a reader that finds the flag true gets a complete
    // epoch.
    m_rtcm1_2Valid = true;
}

RTCM2InControllerC::RTCM2InControllerC() : RTCM2InControllerC(new RTCM2InControllerLocalsC) {}

// The base class and this class work on the same locals object; it is kept here a second time
// under its derived type to reach the chain.
RTCM2InControllerC::RTCM2InControllerC(RTCM2InControllerLocalsC* locals)
    : RtmeInControllerC(locals), m_poRtcm2Locals(locals)
{
    if (m_poRtcm2Locals == nullptr) {
        SYS_PANIC("m_poRtcm2Locals != 0", 0, 0);
    }
}

void RTCM2InControllerC::SetRtcmInConfiguration(eRtcm2Version version, eRtcm2TypeObsMsg type, bool acceptAdVVR,
                                                bool acceptSPVR, bool eightBitBytes)
{
    RTCM2InControllerLocalsC& l = *m_poRtcm2Locals;
    BSS::TSK::GuardC guard(l.m_mutex);
    l.m_chain.m_processor.setConfiguration(version, type);
    CIO::RTCM2::structRTCM2DecEncSettings frames{};
    // The current settings are read first, so that only the bits per byte change.
    l.m_chain.m_decoder.getSettings(&frames);
    frames.uiBitsPerByte = eightBitBytes ? 8 : 6;
    l.m_chain.m_decoder.applySettings(&frames);
    // A version other than 2.1 and 2.2 is passed on as 23.
    const CIO::RTCM2::structRTCM2HiDecSettings messages{
        static_cast<uint16_t>(version == eRtcm2V21 ? 21 : version == eRtcm2V22 ? 22 : 23), acceptSPVR, acceptAdVVR};
    l.m_chain.m_hiDecoder.applySettings(&messages);
}

void RTCM2InControllerC::SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance)
{
    m_poRtcm2Locals->m_chain.m_hiDecoder.SetRefStnAcceptance(acceptance);
}

void RTCM2InControllerC::SetIonoCorrectionApplied(bool applied)
{
    BSS::TSK::GuardC guard(m_poRtcm2Locals->m_mutex);
    m_poRtcm2Locals->m_chain.m_processor.setIonoCorrectionApplied(applied);
}

void RTCM2InControllerC::setRTCM2Reader(CIO::RTCM2::RTCM2ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_poRtcm2Locals->m_mutex);
    m_poRtcm2Locals->m_chain.setSource(reader);
}

long RTCM2InControllerC::getCurrentRtmeInObservationRtcmMsg1_2(RtmeInRtcm1_2ObservationDataT* observation)
{
    BSS::TSK::GuardC guard(m_poRtcm2Locals->m_mutex);
    if (!m_poRtcm2Locals->m_rtcm1_2Valid) {
        return CPI::RC_NA;
    }
    *observation = m_poRtcm2Locals->m_rtcm1_2;
    return CPI::RC_OK;
}

} // namespace CDV::REL
