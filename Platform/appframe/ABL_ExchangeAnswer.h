#pragma once
// The framework's side of the firmware's exchange requests: on every
// notification of the exchange controller with event 0 to 8 it reads the
// request of that kind through the controller's getter once, fills the
// answer and calls signalAnswer, so that no requester is left waiting.
// Notifications with other events are no requests and are left alone.
// Answers run on the requesting task, inside its notification.
//
// Decisions of this stand-in: the survey applications and their database
// are not part of this framework, so it answers what it honestly can:
// - system information (0) and job file list (3): nothing to list, result 0
//   with an empty list;
// - load (1), unload (2), point occupation (4), database action (5),
//   activate (6), format (7) and database-information refresh (8): nothing
//   here can carry them out, result RC_NA with the request left as it was.
//
// How the framework meets the controller: it takes part in the system as
// sub-system 1 of the system root's factory registry (ABL_SubSysFactory.h),
// next to the survey application base's factory, sub-system 0. The root
// asks it for its component at init, when the controller exists and before
// any task that requests is started, and the component attaches the
// answering observer to the controller; the root's cleanup destroys the
// component, which detaches it.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "appframe/ABL_SubSysFactory.h"

namespace CSC::AXC {
class AblExchangeControllerC;
}

namespace ABL {

class ExchangeAnswerC : public BSS::TSK::ObserverC {
public:
    // Attaches to the controller's exchange subject; the destructor detaches.
    explicit ExchangeAnswerC(CSC::AXC::AblExchangeControllerC& controller);

    void update(unsigned short event, unsigned long param) override;

private:
    CSC::AXC::AblExchangeControllerC& m_controller;
};

class ExchangeSubSysFactoryC : public SubSysFactoryC {
public:
    static constexpr short SUBSYSTEM_ID = 1;

    // Registers as sub-system 1; throws the registry's error when that slot
    // is taken.
    ExchangeSubSysFactoryC() : SubSysFactoryC(SUBSYSTEM_ID) {}

private:
    // Null without a system root (nothing to answer for).
    std::unique_ptr<BSS::TSK::SysComponentContainerC> build() override;

    class ComponentC;
};

} // namespace ABL
