#pragma once
// The screens' part of a firmware run: the presentation task, so that the
// window shows the toolkit's desktop and the keys reach the screens.
//
// It takes part as sub-system 0 of the system root's factory registry, the
// slot of the survey application base, whose component brings the
// presentation task together with its application task; until that base
// is part of the program, the host registers this factory in its place.
// The firmware thread constructs it next to the framework's factory before
// it runs the firmware; the root asks it for its component at init (the
// task starts with the system and stops with it) and destroys the
// component at cleanup. The registration lasts one system run.
#include "Cmn/CMN_SubSysFactoryI.h"

#include <memory>

class CScreenSubSysFactory : public CMN::SubSysFactoryI {
public:
    static constexpr short SUBSYSTEM_ID = 0;

    // Registers as sub-system 0; throws the registry's error when that slot
    // is taken.
    CScreenSubSysFactory();
    // Drops a registration that no system run has taken back.
    ~CScreenSubSysFactory();
    CScreenSubSysFactory(const CScreenSubSysFactory&) = delete;
    CScreenSubSysFactory& operator=(const CScreenSubSysFactory&) = delete;

    BSS::TSK::SysComponentContainerC* createSubSys() override;
    BSS::TSK::SysComponentContainerC* getSubSys() override;
    void removeSubSys() override;

private:
    class ComponentC;
    std::unique_ptr<ComponentC> m_component;
};
