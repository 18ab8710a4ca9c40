#pragma once
// Lets a recording logger hear the correction frames a real-time input
// decodes, through the logger's consumer of that format.
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"

namespace CIO::LOGGER {
class CIOFileLoggerC;
}

namespace QCF::ITF {

class RecordConfigVisitorC : public CDV::REL::RtmeInVisitorC {
public:
    explicit RecordConfigVisitorC(CIO::LOGGER::CIOFileLoggerC* logger) : m_logger(logger) {}

    void visitRtmeInCMR(CDV::REL::CMRInControllerC* input) override;
    void visitRtmeInRTCM3(CDV::REL::RTCM3InControllerC* input) override;
    void visitRtmeInRTCM2(CDV::REL::RTCM2InControllerC* input) override;

private:
    CIO::LOGGER::CIOFileLoggerC* m_logger;
};

} // namespace QCF::ITF
