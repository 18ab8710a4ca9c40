#pragma once
// A sub-system factory for the system root's and the firmware's tests: it
// makes one plain component, makes nothing, or fails the way a broken
// sub-system does, and counts what the root asked of it.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/ERR_ErrorBase.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cmn/CMN_SubSysFactoryI.h"

#include <memory>

namespace CMN::TEST {

// The component a registered factory adds to the system.
class FactoryComponentC : public BSS::TSK::SysComponentContainerC {};

class TestSubSysFactoryC : public CMN::SubSysFactoryI {
public:
    enum class MakesT { COMPONENT, NOTHING, FAILURE };
    // The code of the error a failing creation throws.
    static constexpr long FAILURE_CODE = 0x3300042;

    explicit TestSubSysFactoryC(MakesT makes = MakesT::COMPONENT) : m_makes(makes) {}

    BSS::TSK::SysComponentContainerC* createSubSys() override
    {
        ++created;
        if (m_makes == MakesT::FAILURE) {
            throw ERR::ErrorBaseC(FAILURE_CODE);
        }
        if (m_makes == MakesT::COMPONENT) {
            m_component = std::make_unique<FactoryComponentC>();
        }
        return m_component.get();
    }
    BSS::TSK::SysComponentContainerC* getSubSys() override { return m_component.get(); }
    void removeSubSys() override
    {
        m_component.reset();
        ++removed;
    }

    int created = 0;
    int removed = 0;

private:
    MakesT m_makes;
    std::unique_ptr<FactoryComponentC> m_component;
};

// Registers a factory in one slot for the guard's life. A registration that
// no system run has dropped (the run never came) is dropped at the end, so
// that no later test of the process meets a factory that has gone. The
// factory must outlive the guard and every run that may still use it.
class FactoryRegistrationC {
public:
    FactoryRegistrationC(short id, CMN::SubSysFactoryI* factory) : m_id(id), m_factory(factory)
    {
        CMN::SubSysFactoryContainerC::getInstance()->addSubSysFactory(m_id, m_factory);
    }
    ~FactoryRegistrationC()
    {
        CMN::SubSysFactoryContainerC* factories = CMN::SubSysFactoryContainerC::getInstance();
        if (factories->getSubSysFactory(m_id) == m_factory) {
            factories->removeSubSysFactory(m_id);
        }
    }
    FactoryRegistrationC(const FactoryRegistrationC&) = delete;
    FactoryRegistrationC& operator=(const FactoryRegistrationC&) = delete;

private:
    short m_id;
    CMN::SubSysFactoryI* m_factory;
};

} // namespace CMN::TEST
