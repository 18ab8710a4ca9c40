/*
 * Registers the factory on construction and owns the built component; the raw pointers it hands
 * out die at removeSubSys or when createSubSys replaces the component.
 */
#include "appframe/ABL_SubSysFactory.h"

#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"

namespace ABL {

SubSysFactoryC::SubSysFactoryC(short id) : m_id(id)
{
    CMN::SubSysFactoryContainerC::getInstance()->addSubSysFactory(m_id, this);
}

SubSysFactoryC::~SubSysFactoryC()
{
    CMN::SubSysFactoryContainerC* factories = CMN::SubSysFactoryContainerC::getInstance();
    // The slot may be empty or hold another factory by now, and that entry must stay.
    if (factories->getSubSysFactory(m_id) == this) {
        factories->removeSubSysFactory(m_id);
    }
}

BSS::TSK::SysComponentContainerC* SubSysFactoryC::createSubSys()
{
    m_component = build();
    return m_component.get();
}

BSS::TSK::SysComponentContainerC* SubSysFactoryC::getSubSys()
{
    return m_component.get();
}

void SubSysFactoryC::removeSubSys()
{
    m_component.reset();
}

} // namespace ABL
