#pragma once
// Points a real-time input at the replay's reader of its format, or, without
// a replay, back at its own port.
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"

namespace QCF::ITF {

class ReplayDispatcherC;

class ReplayConfigVisitorC : public CDV::REL::RtmeInVisitorC {
public:
    explicit ReplayConfigVisitorC(ReplayDispatcherC* dispatcher) : m_dispatcher(dispatcher) {}

    void visitRtmeInCMR(CDV::REL::CMRInControllerC* input) override;
    void visitRtmeInRTCM3(CDV::REL::RTCM3InControllerC* input) override;
    void visitRtmeInRTCM2(CDV::REL::RTCM2InControllerC* input) override;

private:
    ReplayDispatcherC* m_dispatcher;
};

} // namespace QCF::ITF
