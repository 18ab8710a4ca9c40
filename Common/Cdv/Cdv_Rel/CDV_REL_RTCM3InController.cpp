/*
 * Gives the RTCM 3 correction input its chain and passes settings on to it. The setters take the
 * locals' mutex before they touch the chain, so code holding the same mutex does not see a source,
 * acceptance or iono setting change midway.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace CDV::REL {

RTCM3InControllerLocalsC::RTCM3InControllerLocalsC() : m_chain(m_port, this) {}

RTCM3InControllerLocalsC::~RTCM3InControllerLocalsC() = default;

RTCM3InControllerC::RTCM3InControllerC() : RTCM3InControllerC(new RTCM3InControllerLocalsC) {}

// The base class and m_poRtcm3Locals point at the same object; the typed copy lets the setters
// reach m_chain without a cast.
RTCM3InControllerC::RTCM3InControllerC(RTCM3InControllerLocalsC* locals)
    : RtmeInControllerC(locals), m_poRtcm3Locals(locals)
{
    if (m_poRtcm3Locals == nullptr) {
        SYS_PANIC("m_poRtcm3Locals != 0", 0, 0);
    }
}

void RTCM3InControllerC::setRTCM3Reader(CIO::RTCM3::RTCM3ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_poRtcm3Locals->m_mutex);
    m_poRtcm3Locals->m_chain.setSource(reader);
}

void RTCM3InControllerC::SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance)
{
    BSS::TSK::GuardC guard(m_poRtcm3Locals->m_mutex);
    m_poRtcm3Locals->m_chain.m_hiDecoder.SetRefStnAcceptance(acceptance);
}

void RTCM3InControllerC::SetIonoCorrectionApplied(bool applied)
{
    BSS::TSK::GuardC guard(m_poRtcm3Locals->m_mutex);
    m_poRtcm3Locals->m_chain.m_processor.setIonoCorrectionApplied(applied);
}

} // namespace CDV::REL
