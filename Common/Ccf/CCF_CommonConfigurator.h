#pragma once
// The configurator: the one object through which configuration items reach
// the current configuration sets, and which hands out set proxies. The
// firmware's receiver configuration derives the configurator it builds and
// supplies the operations marked as derived.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Ccf/CCF_ConfigBase.h"

#include <memory>

namespace CCF {
namespace SYS {
class CommonSystemConfigSetC;
}
namespace USR {
class CommonUserConfigSetC;
}
namespace IDG {
class IdCollectionControllerC;
class IdGeneratorCollectionC;
} // namespace IDG
class SensorTypePropertiesC;
class ConfigSetListC;

class CommonConfiguratorC : public BSS::TSK::SysComponentContainerC {
public:
    // The singleton; null before it is built and after it is destroyed.
    static CommonConfiguratorC* getCommonConfigurator() { return c_poInstance; }

    BSS::TSK::SubjectC* getNewConfigSubject() { return &m_newConfigSubject; }
    BSS::TSK::SubjectC* getConfigSetArchiveSubject() { return &m_configSetArchiveSubject; }
    BSS::TSK::SubjectC* getSystemArchiveSubject() { return &m_systemArchiveSubject; }

    // The identifier template collection of the embedded controller.
    IDG::IdGeneratorCollectionC* getIdGeneratorCollection();
    IDG::IdCollectionControllerC* getIdCollectionController() { return m_pIdCollectionController.get(); }

    void enableDirectUserConfigStore(bool enable) { m_bDirectStore = enable; }
    bool bIsDirectUserConfigStoreEnabled() const { return m_bDirectStore; }

    // The user sets stored on `device`, through the current user set.
    void getConfigSetList(unsigned char device, ConfigSetListC& list);

    // Derived: the current set of the kind; the base answers none.
    virtual void getCommonConfigSet(USR::CommonUserConfigSetC*& set);
    virtual void getCommonConfigSet(SYS::CommonSystemConfigSetC*& set);
    // Derived: a proxy on the current sets, or on fresh sets it owns.
    virtual long getActiveConfigSetProxy(ConfigSetProxyPtrT& proxy);
    virtual long createConfigSetProxy(ConfigSetProxyPtrT& proxy);
    virtual SensorTypePropertiesC* getCommonSensorTypeProperties();
    virtual long setInstrumentId(char16_t* id);

protected:
    CommonConfiguratorC();
    ~CommonConfiguratorC() override;
    CommonConfiguratorC(const CommonConfiguratorC&) = delete;
    CommonConfiguratorC& operator=(const CommonConfiguratorC&) = delete;

private:
    static CommonConfiguratorC* c_poInstance;

    std::unique_ptr<IDG::IdCollectionControllerC> m_pIdCollectionController;
    BSS::TSK::SubjectC m_newConfigSubject;
    BSS::TSK::SubjectC m_configSetArchiveSubject;
    BSS::TSK::SubjectC m_systemArchiveSubject;
    bool m_bDirectStore = true;
};

} // namespace CCF
