#include "ScreenSubSys.h"

#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "appframe/ABL_PresentationMgrTask.h"

class CScreenSubSysFactory::ComponentC : public BSS::TSK::SysComponentContainerC {
public:
    ComponentC() { addComponent(&m_presentation); }
    ~ComponentC() override { removeComponent(&m_presentation); }

private:
    ABL::PresentationMgrTaskC m_presentation;
};

CScreenSubSysFactory::CScreenSubSysFactory()
{
    CMN::SubSysFactoryContainerC::getInstance()->addSubSysFactory(SUBSYSTEM_ID, this);
}

CScreenSubSysFactory::~CScreenSubSysFactory()
{
    CMN::SubSysFactoryContainerC* factories = CMN::SubSysFactoryContainerC::getInstance();
    if (factories->getSubSysFactory(SUBSYSTEM_ID) == this) {
        factories->removeSubSysFactory(SUBSYSTEM_ID);
    }
}

BSS::TSK::SysComponentContainerC* CScreenSubSysFactory::createSubSys()
{
    m_component = std::make_unique<ComponentC>();
    return m_component.get();
}

BSS::TSK::SysComponentContainerC* CScreenSubSysFactory::getSubSys()
{
    return m_component.get();
}

void CScreenSubSysFactory::removeSubSys()
{
    m_component.reset();
}
