/*
 * Keeps at most one owned hook component registered with the container, and replaces or deletes it
 * through a single method.
 */
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"

namespace CDV {

InterfaceBaseC::~InterfaceBaseC()
{
    setHookComponent(nullptr);
}

void InterfaceBaseC::setHookComponent(BSS::TSK::SysComponentC* hook)
{
    if (m_hookComponent) {
        // Taken out before the delete, so the container is not left with a dangling pointer.
        removeComponent(m_hookComponent);
        delete m_hookComponent;
    }
    m_hookComponent = hook;
    if (hook) {
        addComponent(hook);
    }
}

} // namespace CDV
