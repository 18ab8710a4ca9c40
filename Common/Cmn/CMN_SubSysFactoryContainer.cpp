/*
 * Keeps one lazily created table of factory pointers, indexed by id. Each access by id goes
 * through checkId before the table is touched. The factories belong to whoever registered them:
 * removal makes a factory destroy its component and clears the slot, but does not delete the
 * factory.
 */
#include "Cmn/CMN_SubSysFactoryContainer.h"

#include "Cmn/CMN_CommonMainError.h"
#include "Cmn/CMN_SubSysFactoryI.h"

namespace CMN {

SubSysFactoryContainerC* SubSysFactoryContainerC::c_pSubSysFactoryContainer = nullptr;

SubSysFactoryContainerC* SubSysFactoryContainerC::getInstance()
{
    if (c_pSubSysFactoryContainer == nullptr) {
        c_pSubSysFactoryContainer = new SubSysFactoryContainerC;
    }
    return c_pSubSysFactoryContainer;
}

void SubSysFactoryContainerC::checkId(short id)
{
    if (id < 0 || id >= COUNT) {
        throw SubSysFactoryContainerErrorC(SubSysFactoryContainerErrorC::INVALID_ID);
    }
}

void SubSysFactoryContainerC::addSubSysFactory(short id, SubSysFactoryI* factory)
{
    checkId(id);
    if (factory == nullptr) {
        throw SubSysFactoryContainerErrorC(SubSysFactoryContainerErrorC::NULL_FACTORY);
    }
    // A taken slot is not replaced, not even by the same factory; it must be removed first.
    if (m_factories[id] != nullptr) {
        throw SubSysFactoryContainerErrorC(SubSysFactoryContainerErrorC::ALREADY_ADDED);
    }
    m_factories[id] = factory;
}

SubSysFactoryI* SubSysFactoryContainerC::getSubSysFactory(short id)
{
    checkId(id);
    return m_factories[id];
}

void SubSysFactoryContainerC::removeSubSysFactory(short id)
{
    checkId(id);
    // An empty slot is no error, which lets removeInstance walk all ids without asking which are
    // in use.
    if (SubSysFactoryI* factory = m_factories[id]) {
        factory->removeSubSys();
        m_factories[id] = nullptr;
    }
}

void SubSysFactoryContainerC::removeInstance()
{
    if (c_pSubSysFactoryContainer == nullptr) {
        return;
    }
    for (short id = 0; id < COUNT; ++id) {
        c_pSubSysFactoryContainer->removeSubSysFactory(id);
    }
    delete c_pSubSysFactoryContainer;
    // Reset so that the next getInstance builds an empty registry; pointers obtained earlier are
    // invalid from here on.
    c_pSubSysFactoryContainer = nullptr;
}

} // namespace CMN
