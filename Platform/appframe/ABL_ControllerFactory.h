#pragma once
// Screens by number: a controller factory makes one kind of controller and
// holds its controller id in the framework's controller container for as
// long as it exists. Libraries and plug-ins define them at file scope, so
// the id is known from load to unload.
//
// Decisions of this stand-in:
// - ControllerFactoryC<Ctl, id> registers in its constructor and withdraws
//   in its destructor (only its own registration: ABL_FactoryContainer.h);
//   a second factory for a taken id is refused, stays unregistered and is
//   reported as a panic.
// - Create makes a new Ctl with its default constructor and gives it the
//   controller id as its type (GUI::AppBaseC::SetType), so one controller
//   class registered under several ids knows which one it was made as;
//   null when memory runs out. The caller owns it until it adds it to a
//   parent.
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppBase.h"

#include <new>

namespace ABL {

class ControllerFactoryI {
public:
    ControllerFactoryI() = default;
    virtual ~ControllerFactoryI() = default;
    ControllerFactoryI(const ControllerFactoryI&) = delete;
    ControllerFactoryI& operator=(const ControllerFactoryI&) = delete;

    virtual GUI::ControllerC* CreateController() = 0;
};

template <class Ctl, long id>
class ControllerFactoryC : public ControllerFactoryI {
public:
    ControllerFactoryC()
    {
        if (!ControllerFactoryContainerC::Instance()->RegisterFactory(id, this)) {
            SYS_PANIC("controller id %ld taken: a second factory stays unregistered", id, 0);
        }
    }
    ~ControllerFactoryC() override { ControllerFactoryContainerC::Withdraw(id, this); }

    GUI::ControllerC* CreateController() override
    {
        Ctl* controller = new (std::nothrow) Ctl();
        if (controller != nullptr) {
            controller->SetType(id);
        }
        return controller;
    }
};

} // namespace ABL
