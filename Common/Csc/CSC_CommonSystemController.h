#pragma once
// The firmware's system controller as the configuration framework reaches
// it: the status controller that the firmware's own system controller owns.
namespace CDV::NET {
class PPPControllerC;
}

namespace CSC {

class CommonStatusControllerC;

class CommonSystemControllerC {
public:
    virtual ~CommonSystemControllerC() = default;

    // The firmware's status controller; null while it has none.
    virtual CommonStatusControllerC* getCommonStatusController() = 0;
    // A PPP link started or stopped: the network status keeps the one link
    // (RC_OVERFLOW while another is attached, RC_NA when detaching another).
    // Without a status controller both answer RC_OK and do nothing.
    virtual long attachPPPController(CDV::NET::PPPControllerC* ppp) = 0;
    virtual long detachPPPController(CDV::NET::PPPControllerC* ppp) = 0;
};

} // namespace CSC
