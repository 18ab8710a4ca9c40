#pragma once
// A factory of one sub-system component: a library that the firmware does
// not link (the survey application base) adds its component to the running
// system through it.
namespace BSS::TSK {
class SysComponentContainerC;
}

namespace CMN {

class SubSysFactoryI {
public:
    // Builds the component and keeps it.
    virtual BSS::TSK::SysComponentContainerC* createSubSys() = 0;
    // The component built, or null.
    virtual BSS::TSK::SysComponentContainerC* getSubSys() = 0;
    // Destroys the component.
    virtual void removeSubSys() = 0;

protected:
    // Factories are never deleted through this interface.
    ~SubSysFactoryI() = default;
};

} // namespace CMN
