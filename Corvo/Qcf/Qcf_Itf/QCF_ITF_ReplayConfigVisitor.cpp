/*
 * Each visit first clears the input's reader for its format, then sets the dispatcher's reader if
 * there is a dispatcher. Clearing first means that a null dispatcher still removes a reader set
 * earlier, so the same visitor type both starts and ends a replay on an input.
 */
#include "Qcf/Qcf_Itf/QCF_ITF_ReplayConfigVisitor.h"

#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Qcf/Qcf_Itf/QCF_ITF_ReplayDispatcher.h"

namespace QCF::ITF {

void ReplayConfigVisitorC::visitRtmeInCMR(CDV::REL::CMRInControllerC* input)
{
    input->setCMRReader(nullptr);
    if (m_dispatcher != nullptr) {
        input->setCMRReader(m_dispatcher->getCMRReader());
    }
}

void ReplayConfigVisitorC::visitRtmeInRTCM3(CDV::REL::RTCM3InControllerC* input)
{
    input->setRTCM3Reader(nullptr);
    if (m_dispatcher != nullptr) {
        input->setRTCM3Reader(m_dispatcher->getRTCM3Reader());
    }
}

void ReplayConfigVisitorC::visitRtmeInRTCM2(CDV::REL::RTCM2InControllerC* input)
{
    input->setRTCM2Reader(nullptr);
    if (m_dispatcher != nullptr) {
        input->setRTCM2Reader(m_dispatcher->getRTCM2Reader());
    }
}

} // namespace QCF::ITF
