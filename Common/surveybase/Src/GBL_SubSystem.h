#pragma once
// The survey application base as part of a firmware run.
//
// The host calls LoadSpecializedBL once at start so that the library is
// loaded (its screens and commands register then, GBL_Registration.cpp),
// and for each run of the firmware constructs one GBLFactoryC on its
// firmware thread before it calls mainFirmware. The factory takes slot 0 of
// the system root's sub-system factories; the root's init asks it for the
// component (createSubSys), which holds the presentation task, the
// application task and the plain sub-system object, and the root's cleanup
// has it destroyed again (removeSubSys).
//
// A factory whose run never took it back (the firmware failed before its
// root was built) gives its slot up when it goes, so that the next run can
// register again (ABL_SubSysFactory.h).
#include "GBL_ApplicationTask.h"
#include "GBL_PresentationMgrTask.h"

#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "appframe/ABL_Component.h"
#include "appframe/ABL_SubSysFactory.h"

// Does nothing: calling it makes the host load this library.
void LoadSpecializedBL();

namespace GBL {

// The plain sub-system object: each phase writes its line to the trace log
// and runs the plain component phase.
class SubSystemC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentC {
public:
    SubSystemC() = default;
    SubSystemC(const SubSystemC&) = delete;
    SubSystemC& operator=(const SubSystemC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void init(BSS::TSK::StartModeT mode) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;
};

// The component of one firmware run: its three children in this order.
class ComponentC : public ABL::ComponentC {
public:
    ComponentC();
    ~ComponentC() override;
    ComponentC(const ComponentC&) = delete;
    ComponentC& operator=(const ComponentC&) = delete;

    GblPresentationMgrTaskC& GetPresentationTask() { return m_presentation; }
    ApplicationTaskC& GetApplicationTask() { return m_application; }

private:
    GblPresentationMgrTaskC m_presentation;
    ApplicationTaskC m_application;
    SubSystemC m_subSystem;
};

class GBLFactoryC final : public ABL::SubSysFactoryC {
public:
    static constexpr short SUBSYSTEM_ID = 0;

    // Registers as sub-system factory 0; the registry's error
    // (CMN::SubSysFactoryContainerErrorC, 0x3300003) passes through when the
    // slot is taken.
    GBLFactoryC() : ABL::SubSysFactoryC(SUBSYSTEM_ID) {}

private:
    // Writes "createSubSys" to standard output and makes the component; a
    // failed allocation throws rather than leaving the run without it.
    std::unique_ptr<BSS::TSK::SysComponentContainerC> build() override;
};

} // namespace GBL
