#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace CDV::REL {

RTCM3InControllerLocalsC::RTCM3InControllerLocalsC() : m_processor(this)
{
    m_port.attach(&m_decoder);
    m_decoder.attach(&m_hiDecoder);
    m_hiDecoder.attach(&m_processor);
}

RTCM3InControllerLocalsC::~RTCM3InControllerLocalsC()
{
    m_hiDecoder.detach(&m_processor);
    if (m_outsideSource != nullptr) {
        m_outsideSource->detach(&m_hiDecoder);
    } else {
        m_decoder.detach(&m_hiDecoder);
    }
    m_port.detach(&m_decoder);
}

RTCM3InControllerC::RTCM3InControllerC() : RTCM3InControllerC(new RTCM3InControllerLocalsC) {}

RTCM3InControllerC::RTCM3InControllerC(RTCM3InControllerLocalsC* locals)
    : RtmeInControllerC(locals), m_poRtcm3Locals(locals)
{
    if (m_poRtcm3Locals == nullptr) {
        SYS_PANIC("m_poRtcm3Locals != 0", 0, 0);
    }
}

void RTCM3InControllerC::setRTCM3Reader(CIO::RTCM3::RTCM3ReaderC* reader)
{
    RTCM3InControllerLocalsC& l = *m_poRtcm3Locals;
    BSS::TSK::GuardC guard(l.m_mutex);
    if (reader == l.m_outsideSource) {
        return;
    }
    CIO::RTCM3::RTCM3ReaderC* current = l.m_outsideSource != nullptr ? l.m_outsideSource : &l.m_decoder;
    current->detach(&l.m_hiDecoder);
    (reader != nullptr ? reader : &l.m_decoder)->attach(&l.m_hiDecoder);
    l.m_outsideSource = reader;
}

void RTCM3InControllerC::SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance)
{
    BSS::TSK::GuardC guard(m_poRtcm3Locals->m_mutex);
    m_poRtcm3Locals->m_hiDecoder.SetRefStnAcceptance(acceptance);
}

void RTCM3InControllerC::SetIonoCorrectionApplied(bool applied)
{
    BSS::TSK::GuardC guard(m_poRtcm3Locals->m_mutex);
    m_poRtcm3Locals->m_processor.setIonoCorrectionApplied(applied);
}

} // namespace CDV::REL
