/*
 * Builds the system component that carries the presentation task as its member.
 */
#include "ScreenSubSys.h"

#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "appframe/ABL_PresentationMgrTask.h"

class CScreenSubSysFactory::ComponentC : public BSS::TSK::SysComponentContainerC {
public:
    ComponentC() { addComponent(&m_presentation); }
    // Removed in the destructor's body, while the member still lives; the base class is destroyed
    // after it.
    ~ComponentC() override { removeComponent(&m_presentation); }

private:
    ABL::PresentationMgrTaskC m_presentation;
};

std::unique_ptr<BSS::TSK::SysComponentContainerC> CScreenSubSysFactory::build()
{
    return std::make_unique<ComponentC>();
}
