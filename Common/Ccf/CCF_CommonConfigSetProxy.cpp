/*
 * Treats a system set and a user set as a pair that is loaded, fetched, activated and saved
 * together or singly. A fresh pair is usually filled by load() or getActive() and then put in
 * force by setActive(), which also records the user set's name and tells the observers. For the
 * current sets these operations answer RC_NA, while save() works on both kinds of pair.
 * testConfigMgmt() runs the operations on one proxy of each kind.
 */
#include "Ccf/CCF_CommonConfigSetProxy.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

CommonConfigSetProxyC::CommonConfigSetProxyC(SYS::CommonSystemConfigSetC* system, USR::CommonUserConfigSetC* user,
                                             bool active)
    : m_bActiveSets(active), m_poUserSet(user), m_poSystemSet(system)
{
}

CommonConfigSetProxyC::~CommonConfigSetProxyC()
{
    // The current sets belong to the configurator and outlive the proxy.
    if (!m_bActiveSets) {
        delete m_poSystemSet;
        delete m_poUserSet;
    }
}

long CommonConfigSetProxyC::getActive()
{
    if (m_bActiveSets) {
        return CPI::RC_NA;
    }
    if (m_poSystemSet == nullptr || m_poUserSet == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Both sets are fetched before either result is looked at, so a failing system set does not
    // keep the user set from being filled.
    const long system = m_poSystemSet->get();
    const long user = m_poUserSet->get();
    return system == CPI::RC_OK && user == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

long CommonConfigSetProxyC::setActive(CCF_COMMON_CONFIG_SET_TYPE type)
{
    if (m_bActiveSets) {
        return CPI::RC_NA;
    }
    // Callers may cast a plain integer to the type, as the configurator does, so the range is
    // checked here.
    if (m_poSystemSet == nullptr || m_poUserSet == nullptr || type < CCF_CONFIG_SET_USER || type > CCF_CONFIG_SET_ALL) {
        return CPI::RC_NOTOK;
    }
    long system = CPI::RC_OK;
    // The system set goes first, but its failure does not stop the user set from being activated.
    if (type != CCF_CONFIG_SET_USER) {
        system = m_poSystemSet->activate();
    }
    long user = CPI::RC_OK;
    long recorded = CPI::RC_OK;
    if (type != CCF_CONFIG_SET_SYSTEM) {
        user = m_poUserSet->activate();
        if (user == CPI::RC_OK) {
            // The name is recorded only for a user set that is now in force. Passing false
            // suppresses a separate announcement, since the event for the whole configuration
            // follows.
            InfoConfigC info;
            m_poUserSet->getInfoConfig(info);
            ConfigSetConfigC selection;
            selection.setName(info.getName());
            recorded = selection.activate(false);
        }
    }
    // The user set's own code has precedence; a failure of the system set alone is reported as
    // RC_NOTOK.
    if (user != CPI::RC_OK || system != CPI::RC_OK) {
        return user != CPI::RC_OK ? user : CPI::RC_NOTOK;
    }
    // The sets are in force and announced even when the system set cannot
    // name the user set; the next start would not find it again, so the
    // activation has failed all the same.
    if (CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator()) {
        configurator->getNewConfigSubject()->notify(WHOLE_CONFIG_EVENT, 0);
    }
    return recorded;
}

long CommonConfigSetProxyC::load(const InfoConfigC* info)
{
    if (m_bActiveSets) {
        return CPI::RC_NA;
    }
    if (m_poSystemSet == nullptr || m_poUserSet == nullptr || info == nullptr) {
        return CPI::RC_NOTOK;
    }
    const long system = m_poSystemSet->load(SYS::CommonSystemConfigSetC::SET_NAME);
    // The system set has one fixed name, whereas the user set's file comes from the info item.
    // Both loads are tried, and one failure makes the whole result RC_NOTOK.
    const long user = m_poUserSet->load(info->getFileName());
    return system == CPI::RC_OK && user == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

long CommonConfigSetProxyC::loadSets(CCF_COMMON_CONFIG_SET_TYPE type, const InfoConfigC* info)
{
    if (m_bActiveSets) {
        return CPI::RC_NA;
    }
    if (m_poSystemSet == nullptr || m_poUserSet == nullptr) {
        return CPI::RC_NOTOK;
    }
    switch (type) {
    case CCF_CONFIG_SET_ALL: return load(info);
    // Only the user set needs the info item, so loading the system set accepts a null one.
    case CCF_CONFIG_SET_USER: return info == nullptr ? CPI::RC_NOTOK : m_poUserSet->load(info->getFileName());
    case CCF_CONFIG_SET_SYSTEM: return m_poSystemSet->load(SYS::CommonSystemConfigSetC::SET_NAME);
    }
    // Reached only by a type outside the three enumerators.
    return CPI::RC_NOTOK;
}

long CommonConfigSetProxyC::save(CCF_COMMON_CONFIG_SET_TYPE type)
{
    // There is no test for the current sets here, because saving them is how the configuration is
    // stored at shutdown.
    if (m_poSystemSet == nullptr || m_poUserSet == nullptr) {
        return CPI::RC_NOTOK;
    }
    switch (type) {
    case CCF_CONFIG_SET_ALL: {
        // The user set is saved even when saving the system set failed.
        const long system = m_poSystemSet->save();
        const long user = m_poUserSet->save();
        return system == CPI::RC_OK && user == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    case CCF_CONFIG_SET_USER: return m_poUserSet->save();
    case CCF_CONFIG_SET_SYSTEM: return m_poSystemSet->save();
    }
    return CPI::RC_NOTOK;
}

void testConfigMgmt()
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        SYS_panicDbg("poConfigurator", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    // A developer's exercise that checks no result: every step runs whatever
    // the one before answered, and the proxy on the current sets refuses its
    // load, getActive and setActive by design.
    using TypeT = CommonConfigSetProxyC;
    ConfigSetProxyPtrT active;
    (void)configurator->getActiveConfigSetProxy(active);
    InfoConfigC info;
    (void)info.get();
    // The activation that follows has no proxy, so the new file name goes to the running
    // configuration and not just to this local object.
    info.setFileName("ActiveProxySave");
    (void)info.activate(true);
    if (active) {
        (void)active->save(TypeT::CCF_CONFIG_SET_ALL);
        (void)active->load(&info);
        (void)active->getActive();
        (void)active->setActive(TypeT::CCF_CONFIG_SET_ALL);
    }

    ConfigSetProxyPtrT fresh;
    (void)configurator->createConfigSetProxy(fresh);
    if (!fresh) {
        return;
    }
    // From here on the info item is read from and activated on the fresh pair, until setActive()
    // at the end puts that pair in force.
    InfoConfigC created;
    (void)created.get(fresh);
    created.setFileName("CreatedProxySave");
    (void)created.activate(fresh, true);
    (void)fresh->load(&created);
    (void)fresh->getActive();
    (void)created.activate(fresh, true);
    (void)fresh->save(TypeT::CCF_CONFIG_SET_ALL);
    (void)fresh->setActive(TypeT::CCF_CONFIG_SET_ALL);
}

} // namespace CCF
