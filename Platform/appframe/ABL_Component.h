#pragma once
// The framework's component of a system run: the container a survey
// application base derives its component from, holding its presentation
// task, application task and sub-system object.
//
// Decision of this stand-in: the framework adds nothing to the container's
// phases: init and start run over the children from first to last, stop,
// kill and cleanup from last to first. Children are added by the derived
// component in their order and are not owned.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace ABL {

class ComponentC : public BSS::TSK::SysComponentContainerC {
};

} // namespace ABL
