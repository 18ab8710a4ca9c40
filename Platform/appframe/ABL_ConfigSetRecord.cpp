/*
 * Finds user sets on the RAM disk by name to read, activate or copy them, and loads archives with
 * a note of any damage. The functions that work by name share userSet, which returns the set's
 * info and reports through a reference whether it is the active one. They fetch the configurator
 * first, and a set can only be found when there is one, so the steps after a successful lookup use
 * it without a further check. Record loading is a separate path: LoadRecordOfVersion goes through
 * LoadArchive and then compares the stored version.
 */
#include "appframe/ABL_ConfigSetRecord.h"

#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"

#include <cstdio>
#include <optional>
#include <string>

namespace ABL {

CPI::ConfigSetArchiveC ConfigSetRecord(unsigned long application, unsigned long key, CCF::ConfigSetProxyPtrT proxy)
{
    CPI::ConfigSetArchiveC archive(application, key);
    if (proxy) {
        archive.SetConfigSetProxy(proxy);
    }
    return archive;
}

bool IsUserSetActive()
{
    // Stays null both without a configurator and when the configurator has no user set to give, so
    // the two cases give the same answer.
    CCF::USR::CommonUserConfigSetC* set = nullptr;
    if (CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator()) {
        configurator->getCommonConfigSet(set);
    }
    return set != nullptr;
}

bool LoadRecordOfVersion(CPI::ConfigSetArchiveC& archive, unsigned long version)
{
    unsigned long stored = 0;
    // The order matters: the version is asked for only once the archive has loaded, and compared
    // only when it could be read. A record of another version is refused without a note on the
    // log.
    return LoadArchive(archive, "Configuration set record") && archive.GetVersionNumber(&stored) && stored == version;
}

bool LoadArchive(CPI::ArchiveC& archive, const char* what)
{
    if (archive.Load()) {
        return true;
    }
    const CPI::ArchiveC::LoadResultT result = archive.GetLoadResult();
    // Other load results are passed over silently, but the caller still gets false and must not
    // read the archive.
    if (result == CPI::ArchiveC::LOAD_DAMAGED || result == CPI::ArchiveC::LOAD_READ_ERROR) {
        char line[160];
        (void)std::snprintf(line, sizeof line, szLogArchiveNotRead, what, archive.GetLoadFailureReason()); // cut if long
        LogMessage(line);
    }
    return false;
}

namespace {

// The stored user set named `name` and whether it is the active one.
std::optional<CCF::InfoConfigC> userSet(CCF::CommonConfiguratorC& configurator, std::u16string_view name,
                                        bool& active)
{
    CCF::ConfigSetListC list;
    configurator.getConfigSetList(CCF::DEVICE_RAM_DISK, list);
    for (size_t i = 0; i < list.size(); ++i) {
        // The first set in list order with exactly this name is taken.
        if (name == list[i].getName()) {
            CCF::InfoConfigC current;
            CCF::USR::CommonUserConfigSetC* set = nullptr;
            configurator.getCommonConfigSet(set);
            if (set != nullptr) {
                set->getInfoConfig(current);
            }
            // Activity is decided by file name, not by the displayed name. The flag is written
            // only when a set is found, so callers must look at the result before they use it.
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
    // The active set needs no load, as its proxy already stands on the current sets. For another
    // set three steps must succeed in turn: create the proxy, find it non-null, load the set into
    // it.
    const bool made = active ? configurator->getActiveConfigSetProxy(proxy) == CPI::RC_OK
                             : configurator->createConfigSetProxy(proxy) == CPI::RC_OK && proxy &&
                                   proxy->load(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &*set) == CPI::RC_OK;
    if (!made) {
        // A proxy that was created but failed to load is dropped here, so the caller gets null
        // instead of a proxy without its set.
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
    // For the active set the configurator is not called at all.
    return set && (active || configurator->activateUserConfiguration(set->getName()) == CPI::RC_OK);
}

SetCopyT CopyConfigSetByName(std::u16string_view source, std::u16string_view name)
{
    // The cut comes before the check for a used name, so a long name is compared in the form it
    // will be stored in. Two names that differ only beyond the cut therefore count as the same.
    const std::u16string newName(name.substr(0, CCF::InfoConfigC::TEXT_LENGTH - 1));
    if (newName.empty()) {
        return SetCopyT::NO_NAME;
    }
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    if (configurator == nullptr) {
        return SetCopyT::FAILED;
    }
    bool active = false;
    if (userSet(*configurator, newName, active)) {
        return SetCopyT::NAME_USED;
    }
    // The flag is only a required argument here: copying treats the active set like the others.
    const std::optional<CCF::InfoConfigC> from = userSet(*configurator, source, active);
    if (!from) {
        return SetCopyT::NO_SET;
    }
    // Starts from the source's info, so what is not overwritten below carries over to the copy.
    CCF::InfoConfigC to = *from;
    to.setName(newName.c_str());
    to.setFileName(""); // a file of its own
    return configurator->copyUserConfig(*from, to, false) == CPI::RC_OK ? SetCopyT::COPIED : SetCopyT::FAILED;
}

} // namespace ABL
