/*
 * Each visit attaches the logger's write wrapper for one format to the input's decoder of the same
 * format, so the logger joins whatever already listens there. Neither the logger nor the decoder
 * is tested for null, so both must exist.
 */
#include "Qcf/Qcf_Itf/QCF_ITF_RecordConfigVisitor.h"

#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cio/Cio_Log/CIO_LOGGER_CIOFileLogger.h"

namespace QCF::ITF {

void RecordConfigVisitorC::visitRtmeInCMR(CDV::REL::CMRInControllerC* input)
{
    input->getCMRDecoder()->attach(m_logger->getCMRWriteWrapper());
}

void RecordConfigVisitorC::visitRtmeInRTCM3(CDV::REL::RTCM3InControllerC* input)
{
    input->getRTCM3Decoder()->attach(m_logger->getRTCM3WriteWrapper());
}

void RecordConfigVisitorC::visitRtmeInRTCM2(CDV::REL::RTCM2InControllerC* input)
{
    input->getRTCM2Decoder()->attach(m_logger->getRTCM2WriteWrapper());
}

} // namespace QCF::ITF
