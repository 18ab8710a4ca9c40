#pragma once
// The screens' part of a firmware run: the presentation task, so that the
// window shows the toolkit's desktop and the keys reach the screens.
//
// It takes part as sub-system 0 of the system root's factory registry
// (ABL_SubSysFactory.h), the slot of the survey application base, whose
// component brings the presentation task together with its application
// task; until that base is part of the program, the host registers this
// factory in its place. The task starts with the system and stops with it.
#include "appframe/ABL_SubSysFactory.h"

class CScreenSubSysFactory : public ABL::SubSysFactoryC {
public:
    static constexpr short SUBSYSTEM_ID = 0;

    // Registers as sub-system 0; throws the registry's error when that slot
    // is taken.
    CScreenSubSysFactory() : SubSysFactoryC(SUBSYSTEM_ID) {}

private:
    std::unique_ptr<BSS::TSK::SysComponentContainerC> build() override;

    class ComponentC;
};
