/*
 * Moves one configuration item between a working copy and a set, with m_place naming the member of
 * the set that holds the item. With a proxy, get and activate work on the proxy's set alone;
 * without one they use the configurator's current set, and activate also drives the receiver, the
 * set's file and the new-config subject. The running receiver is changed before the set, so that
 * the set can still supply the old value if the change is refused. The item lock is held just
 * while an item is copied.
 */
#pragma once
// Member definitions of CorvoConfigC; included by the source of each item
// class, which instantiates the template for its own pair.
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include <cstring>

namespace QCF {

// Compares addresses, not contents: true only when this object is itself the member stored in the
// set, so that a copy would be onto itself.
template <class Set, class Config>
bool CorvoConfigC<Set, Config>::isMasterConfig(Set* set) const
{
    return set != nullptr && m_place != nullptr && &(set->*m_place) == static_cast<const Config*>(this);
}

template <class Set, class Config>
Set* CorvoConfigC<Set, Config>::proxySet(CCF::ConfigSetProxyPtrT& proxy)
{
    // The typed null pointer selects the overload for user sets; callers check beforehand that the
    // proxy is not null.
    return dynamic_cast<Set*>(proxy->getConfigSet(static_cast<CCF::USR::CommonUserConfigSetC*>(nullptr)));
}

template <class Set, class Config>
Set* CorvoConfigC<Set, Config>::currentSet()
{
    Set* set = nullptr;
    if (CorvoConfiguratorC* configurator = CorvoConfigBaseC::getCorvoConfigurator()) {
        configurator->getCorvoConfigSet(set);
    }
    return set;
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::get(CCF::ConfigSetProxyPtrT proxy)
{
    Set* set = nullptr;
    if (proxy) {
        set = proxySet(proxy);
        // An item that is itself part of the proxy's set gets RC_NA here, while below, the current
        // set's own item gets RC_OK without a copy.
        if (set == nullptr || m_place == nullptr || isMasterConfig(set)) {
            return CPI::RC_NA;
        }
    } else {
        set = currentSet();
        if (set == nullptr || m_place == nullptr) {
            SYS_panicRel("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
            return CPI::RC_NA;
        }
    }
    BSS::TSK::GuardC guard(set->getItemLock());
    if (!isMasterConfig(set)) {
        static_cast<Config&>(*this) = set->*m_place;
    }
    return CPI::RC_OK;
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::get()
{
    return get(CCF::ConfigSetProxyPtrT());
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::activate(CCF::ConfigSetProxyPtrT proxy, bool notify)
{
    if (proxy) {
        Set* set = proxySet(proxy);
        if (set == nullptr || m_place == nullptr || isMasterConfig(set)) {
            return CPI::RC_NA;
        }
        if (const long rc = checkDataConsistency(set); rc != CPI::RC_OK) {
            return rc;
        }
        // The proxy branch ends with this copy: the receiver and the file are not touched, and
        // notify has no effect.
        BSS::TSK::GuardC guard(set->getItemLock());
        set->*m_place = static_cast<const Config&>(*this);
        return CPI::RC_OK;
    }

    Set* set = currentSet();
    if (set == nullptr || m_place == nullptr) {
        SYS_panicRel("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NA;
    }
    // The set's own item counts as already in force, so it is neither applied nor announced.
    if (isMasterConfig(set)) {
        return CPI::RC_OK;
    }
    if (const long rc = checkDataConsistency(set); rc != CPI::RC_OK) {
        return rc;
    }
    const long applied = activateInSystem(set);
    if (applied != CPI::RC_OK && applied != CPI::RC_NA) {
        if (!m_bRestoreMaster) {
            return CPI::RC_SET_INCOMPL;
        }
        // The current set still holds the value in force before the call;
        // the restoring copy must not restore again.
        Config previous;
        if (previous.get() != CPI::RC_OK) {
            return CPI::RC_SET_INCOMPL;
        }
        // Must come after get, whose assignment also copies the base class members and so
        // overwrites this flag. With the flag off, a refusal of the restored value ends in
        // RC_SET_INCOMPL instead of another restore.
        previous.setRestoreMasterFlag(false);
        // The caller sees the original refusal, such as RC_NOTOK, when the old value is back, and
        // RC_SET_INCOMPL when the restoring call itself did not return RC_OK.
        return previous.activate(true) == CPI::RC_OK ? applied : CPI::RC_SET_INCOMPL;
    }
    {
        BSS::TSK::GuardC guard(set->getItemLock());
        set->*m_place = static_cast<const Config&>(*this);
    }
    long stored = CPI::RC_OK;
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator != nullptr && configurator->bIsDirectUserConfigStoreEnabled()) {
        stored = storeInSetFile(set);
    }
    // Sent after the copy, so an observer that calls get reads the new value.
    if (notify && configurator != nullptr) {
        configurator->getNewConfigSubject()->notify(this->getId(), 0);
    }
    return stored;
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::activate(bool notify)
{
    return activate(CCF::ConfigSetProxyPtrT(), notify);
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::storeInSetFile(Set* set)
{
    char path[CDT::SimpleIndexedFileC::MAX_PATH_LENGTH + 1] = {};
    if (set->getPath(path) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    char name[CDT::SimpleIndexedFileC::MAX_PATH_LENGTH + 1] = {};
    set->getFileName(name);
    // The arrays hold MAX_PATH_LENGTH characters plus the terminator, so a joined length of
    // exactly MAX_PATH_LENGTH still fits for strcat.
    if (name[0] == '\0' || std::strlen(path) + std::strlen(name) > CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return CPI::RC_NOTOK;
    }
    std::strcat(path, name);
    CDT::SimpleIndexedFileC file(path);
    if (file.open() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    unsigned char buffer[CCF::CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    long rc = this->serialize2Buffer(length, buffer);
    if (rc == CPI::RC_OK) {
        // Records are indexed relative to the set: item 2111 goes in at 2111 minus the set's base
        // id.
        rc = file.add(static_cast<unsigned short>(this->getId() - set->getBaseId()), length, buffer);
    }
    // The file is closed even when no record was written, and a failing close also makes the store
    // fail.
    const long closed = file.close();
    return rc == CPI::RC_OK && closed == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return REC::writeItem(static_cast<Config&>(*this), Config::RECORD_FORMAT, length, buffer);
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    return REC::readItem(static_cast<Config&>(*this), Config::RECORD_FORMAT, length, buffer);
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::checkConsistency(Set* set)
{
    return checkDataConsistency(set);
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::checkConsistency(CCF::ConfigSetProxyPtrT proxy)
{
    if (!proxy) {
        // currentSet gives null without a configurator, so an override of checkDataConsistency has
        // to cope with a null set.
        return checkDataConsistency(currentSet());
    }
    Set* set = proxySet(proxy);
    return set != nullptr ? checkDataConsistency(set) : CPI::RC_NOTOK;
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::checkConsistency()
{
    return checkConsistency(CCF::ConfigSetProxyPtrT());
}

template <class Set, class Config>
long CorvoConfigC<Set, Config>::checkDataConsistency(Set*)
{
    return CPI::RC_OK;
}

} // namespace QCF
