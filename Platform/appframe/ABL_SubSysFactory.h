#pragma once
// A sub-system factory that holds its slot of the system root's factory
// registry for as long as it exists and keeps the one component it builds.
//
// The host constructs such factories on the firmware thread before it runs
// the firmware; the root asks each for its component at init (createSubSys),
// reaches it through getSubSys while the system runs and has it destroyed at
// cleanup (removeSubSys). The registration lasts one system run.
#include "Cmn/CMN_SubSysFactoryI.h"

#include <memory>

namespace ABL {

class SubSysFactoryC : public CMN::SubSysFactoryI {
public:
    SubSysFactoryC(const SubSysFactoryC&) = delete;
    SubSysFactoryC& operator=(const SubSysFactoryC&) = delete;

    // The component of this run (null when build() has nothing to run).
    BSS::TSK::SysComponentContainerC* createSubSys() final;
    BSS::TSK::SysComponentContainerC* getSubSys() final;
    void removeSubSys() final;

protected:
    // Registers as sub-system `id`; throws the registry's error when that
    // slot is taken.
    explicit SubSysFactoryC(short id);
    // Drops a registration that no system run has taken back (a run whose
    // root was never built).
    ~SubSysFactoryC();

    // Makes the component of one run; null when there is nothing to run.
    virtual std::unique_ptr<BSS::TSK::SysComponentContainerC> build() = 0;

private:
    short m_id;
    std::unique_ptr<BSS::TSK::SysComponentContainerC> m_component;
};

} // namespace ABL
