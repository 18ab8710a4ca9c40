#include "Ccf/CCF_CommonConfigurator.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdCollectionController.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

CommonConfiguratorC* CommonConfiguratorC::c_poInstance = nullptr;

CommonConfiguratorC::CommonConfiguratorC()
    : m_pIdCollectionController(std::make_unique<IDG::IdCollectionControllerC>())
{
    c_poInstance = this;
    addComponent(m_pIdCollectionController.get());
}

CommonConfiguratorC::~CommonConfiguratorC()
{
    removeComponent(m_pIdCollectionController.get());
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
}

IDG::IdGeneratorCollectionC* CommonConfiguratorC::getIdGeneratorCollection()
{
    return m_pIdCollectionController->getIdGeneratorCollection();
}

void CommonConfiguratorC::getConfigSetList(unsigned char device, ConfigSetListC& list)
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    if (set != nullptr) {
        set->getConfigSetList(device, false, list);
    }
}

void CommonConfiguratorC::getCommonConfigSet(USR::CommonUserConfigSetC*& set)
{
    set = nullptr;
    SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
}

void CommonConfiguratorC::getCommonConfigSet(SYS::CommonSystemConfigSetC*& set)
{
    set = nullptr;
    SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
}

long CommonConfiguratorC::getActiveConfigSetProxy(ConfigSetProxyPtrT&)
{
    return CPI::RC_NOTOK;
}

long CommonConfiguratorC::createConfigSetProxy(ConfigSetProxyPtrT&)
{
    return CPI::RC_NOTOK;
}

SensorTypePropertiesC* CommonConfiguratorC::getCommonSensorTypeProperties()
{
    return nullptr;
}

long CommonConfiguratorC::setInstrumentId(char16_t*)
{
    return CPI::RC_NOTOK;
}

} // namespace CCF
