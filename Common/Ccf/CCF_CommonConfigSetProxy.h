#pragma once
// A counted handle on one system set and one user set: either the
// configurator's current sets (not owned; loading, fetching and activating
// them is refused) or a pair of fresh sets that the proxy owns and deletes.
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"

namespace CCF {
namespace SYS {
class CommonSystemConfigSetC;
}
namespace USR {
class CommonUserConfigSetC;
}
class InfoConfigC;

class CommonConfigSetProxyC : public BSS::UTI::RefCounterC {
public:
    enum CCF_COMMON_CONFIG_SET_TYPE {
        CCF_CONFIG_SET_USER = 0,
        CCF_CONFIG_SET_SYSTEM = 1,
        CCF_CONFIG_SET_ALL = 2,
    };

    CommonConfigSetProxyC(SYS::CommonSystemConfigSetC* system, USR::CommonUserConfigSetC* user, bool active);
    ~CommonConfigSetProxyC() override;
    CommonConfigSetProxyC(const CommonConfigSetProxyC&) = delete;
    CommonConfigSetProxyC& operator=(const CommonConfigSetProxyC&) = delete;

    // The argument only selects the overload.
    SYS::CommonSystemConfigSetC* getConfigSet(SYS::CommonSystemConfigSetC*) const { return m_poSystemSet; }
    USR::CommonUserConfigSetC* getConfigSet(USR::CommonUserConfigSetC*) const { return m_poUserSet; }

    [[nodiscard]] virtual long getActive();
    // Observers hear 0xFFFE only when the activation succeeded.
    [[nodiscard]] virtual long setActive(CCF_COMMON_CONFIG_SET_TYPE type);
    [[nodiscard]] virtual long load(const InfoConfigC* info);
    [[nodiscard]] virtual long save(CCF_COMMON_CONFIG_SET_TYPE type);
    [[nodiscard]] long load(CCF_COMMON_CONFIG_SET_TYPE type, const InfoConfigC* info) { return loadSets(type, info); }

    bool bUseCopyOfArchiveFile() const { return m_bArchiveCopy; }
    void setUseCopyOfArchiveFile(bool use) { m_bArchiveCopy = use; }
    bool isActiveSets() const { return m_bActiveSets; }

protected:
    [[nodiscard]] virtual long loadSets(CCF_COMMON_CONFIG_SET_TYPE type, const InfoConfigC* info);

private:
    bool m_bActiveSets;
    bool m_bArchiveCopy = false;
    USR::CommonUserConfigSetC* m_poUserSet;
    SYS::CommonSystemConfigSetC* m_poSystemSet;
};

// Exercises the proxies on the running configurator; checks no result.
void testConfigMgmt();

} // namespace CCF
