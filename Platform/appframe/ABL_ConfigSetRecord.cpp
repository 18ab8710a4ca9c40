#include "appframe/ABL_ConfigSetRecord.h"

#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"

#include <optional>

namespace ABL {

CPI::ConfigSetArchiveC ConfigSetRecord(unsigned long application, unsigned long key, CCF::ConfigSetProxyPtrT proxy)
{
    CPI::ConfigSetArchiveC archive(application, key);
    if (proxy) {
        archive.SetConfigSetProxy(proxy);
    }
    return archive;
}

bool LoadRecordOfVersion(CPI::ConfigSetArchiveC& archive, unsigned long version)
{
    unsigned long stored = 0;
    return archive.Load() && archive.GetVersionNumber(&stored) && stored == version;
}

namespace {

// The stored user set named `name` and whether it is the active one.
std::optional<CCF::InfoConfigC> userSet(CCF::CommonConfiguratorC& configurator, std::u16string_view name,
                                        bool& active)
{
    CCF::ConfigSetListC list;
    configurator.getConfigSetList(CCF::DEVICE_RAM_DISK, list);
    for (size_t i = 0; i < list.size(); ++i) {
        if (name == list[i].getName()) {
            CCF::InfoConfigC current;
            CCF::USR::CommonUserConfigSetC* set = nullptr;
            configurator.getCommonConfigSet(set);
            if (set != nullptr) {
                set->getInfoConfig(current);
            }
            active = std::string_view(list[i].getFileName()) == current.getFileName();
            return list[i];
        }
    }
    return std::nullopt;
}

} // namespace

CCF::ConfigSetProxyPtrT ConfigSetProxyByName(std::u16string_view name)
{
    CCF::ConfigSetProxyPtrT proxy;
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    bool active = false;
    const std::optional<CCF::InfoConfigC> set =
        configurator != nullptr ? userSet(*configurator, name, active) : std::nullopt;
    if (!set) {
        return proxy;
    }
    const bool made = active ? configurator->getActiveConfigSetProxy(proxy) == CPI::RC_OK
                             : configurator->createConfigSetProxy(proxy) == CPI::RC_OK && proxy &&
                                   proxy->load(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &*set) == CPI::RC_OK;
    if (!made) {
        proxy = nullptr;
    }
    return proxy;
}

bool ActivateConfigSetByName(std::u16string_view name)
{
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    bool active = false;
    const std::optional<CCF::InfoConfigC> set =
        configurator != nullptr ? userSet(*configurator, name, active) : std::nullopt;
    return set && (active || configurator->activateUserConfiguration(set->getName()) == CPI::RC_OK);
}

} // namespace ABL
