/*
 * Moves an item between a working copy, the master copy inside a set, the running system and the
 * set's file. The pointer to member m_place finds the master copy in whichever set is used, that
 * of a proxy or the configurator's current one. With a proxy, activate() only checks the item and
 * writes it into that set; without one, activateInCurrentSet() checks, applies, writes, stores if
 * enabled, and announces, in that order. The set's item lock is held while the master copy is read
 * or written, but not during the check and the application.
 */
#pragma once
// Member definitions of CommonConfigC; included by the source of each item
// class, which instantiates the template for its own pair. The set class
// must be complete there.
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfig.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CCF {

template <class Set, class Config>
bool CommonConfigC<Set, Config>::IsMasterConfig(Set* set) const
{
    // Compares addresses: true only when this object is itself the member inside the set, so that
    // copying would be a copy onto itself.
    return set != nullptr && m_place != nullptr && &(set->*m_place) == static_cast<const Config*>(this);
}

template <class Set, class Config>
Set* CommonConfigC<Set, Config>::currentSet()
{
    Set* set = nullptr;
    if (CommonConfiguratorC* configurator = CommonConfigBaseC::getCommonConfigurator()) {
        configurator->getCommonConfigSet(set);
    }
    return set;
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::get(ConfigSetProxyPtrT proxy)
{
    Set* set = nullptr;
    if (proxy) {
        set = proxy->getConfigSet(static_cast<Set*>(nullptr));
        // A master copy is refused for a proxy, whereas in the current set it is left as it is and
        // answered with RC_OK below.
        if (set == nullptr || m_place == nullptr || IsMasterConfig(set)) {
            return CPI::RC_NA;
        }
    } else {
        set = currentSet();
        if (set == nullptr || m_place == nullptr) {
            SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
            return CPI::RC_NA;
        }
    }
    BSS::TSK::GuardC guard(set->getItemLock());
    if (!IsMasterConfig(set)) {
        static_cast<Config&>(*this) = set->*m_place;
    }
    return CPI::RC_OK;
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::get()
{
    return get(ConfigSetProxyPtrT());
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::activate(ConfigSetProxyPtrT proxy, bool notify)
{
    if (!proxy) {
        return activateInCurrentSet(notify, true);
    }
    Set* set = proxy->getConfigSet(static_cast<Set*>(nullptr));
    if (set == nullptr || m_place == nullptr || IsMasterConfig(set)) {
        return CPI::RC_NA;
    }
    { BSS::TSK::GuardC wait(set->getItemLock()); }
    // The lock was taken and released just above, so an access already under way has ended; the
    // check itself runs without it.
    if (const long rc = checkDataConsistency(set); rc != CPI::RC_OK) {
        return rc;
    }
    BSS::TSK::GuardC guard(set->getItemLock());
    set->*m_place = static_cast<const Config&>(*this);
    return CPI::RC_OK;
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::activate(bool notify)
{
    return activate(ConfigSetProxyPtrT(), notify);
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::activateInCurrentSet(bool notify, bool mayRestore)
{
    Set* set = currentSet();
    if (set == nullptr || m_place == nullptr) {
        SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NA;
    }
    { BSS::TSK::GuardC wait(set->getItemLock()); }
    // The master copy is by definition what the current set holds, so there is nothing to apply,
    // store or announce.
    if (IsMasterConfig(set)) {
        return CPI::RC_OK;
    }
    if (const long rc = checkDataConsistency(set); rc != CPI::RC_OK) {
        return rc;
    }
    // Applying comes before the write to the set, because the restore below fetches the old values
    // from there.
    const long applied = activateInSystem(set);
    if (applied != CPI::RC_OK && applied != CPI::RC_NA) {
        if (mayRestore) {
            // The current set still holds the values in force before the call.
            Config previous;
            // The restoring call passes false, so a second refusal ends here with RC_SET_INCOMPL.
            // When the restore works, the caller still gets the first error.
            if (previous.get() != CPI::RC_OK || previous.activateInCurrentSet(true, false) != CPI::RC_OK) {
                SYS_panicDbg("errRestore == RC_OK", SYS_PANIC_TYPE, applied, 0, __FILE_NAME__, __LINE__);
                return CPI::RC_SET_INCOMPL;
            }
        }
        return applied;
    }
    long stored = CPI::RC_OK;
    {
        // Held over the write and the store, so that two activations cannot mix their set and file
        // contents.
        BSS::TSK::GuardC guard(set->getItemLock());
        set->*m_place = static_cast<const Config&>(*this);
        CommonConfiguratorC* configurator = CommonConfigBaseC::getCommonConfigurator();
        if (configurator != nullptr && configurator->bIsDirectUserConfigStoreEnabled()) {
            stored = storeInSetFile(set);
        }
    }
    // The lock is free again here, so an observer can call get(), which takes it.
    if (notify) {
        if (CommonConfiguratorC* configurator = CommonConfigBaseC::getCommonConfigurator()) {
            configurator->getNewConfigSubject()->notify(this->getId(), 0);
        }
    }
    return stored;
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::storeInSetFile(Set* set)
{
    char path[CDT::SimpleIndexedFileC::MAX_PATH_LENGTH + 1] = {};
    if (set->getPath(path) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    char name[CDT::SimpleIndexedFileC::MAX_PATH_LENGTH + 1] = {};
    set->getFileName(name);
    // The sum may equal MAX_PATH_LENGTH, since the buffer has one more byte for the terminator.
    if (name[0] == '\0' || std::strlen(path) + std::strlen(name) > CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return CPI::RC_NOTOK;
    }
    std::strcat(path, name);
    CDT::SimpleIndexedFileC file(path);
    if (file.open() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    long rc = this->serialize2Buffer(length, buffer);
    if (rc == CPI::RC_OK) {
        // The file index is relative to the set: with a base id of 2000, item 2013 would go to
        // index 13.
        rc = file.add(static_cast<unsigned short>(this->getId() - set->getBaseId()), length, buffer);
    }
    // The file is closed even after a failed add, and a failed close also counts as a failed
    // store.
    const long closed = file.close();
    return rc != CPI::RC_OK ? CPI::RC_NOTOK : (closed != CPI::RC_OK ? CPI::RC_NOTOK : CPI::RC_OK);
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::checkConsistency(Set* set)
{
    return checkDataConsistency(set);
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::checkConsistency(ConfigSetProxyPtrT proxy)
{
    // A null set is passed on, because each item decides what that means for it.
    Set* set = proxy ? proxy->getConfigSet(static_cast<Set*>(nullptr)) : currentSet();
    return checkDataConsistency(set);
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::checkConsistency()
{
    return checkConsistency(ConfigSetProxyPtrT());
}

template <class Set, class Config>
long CommonConfigC<Set, Config>::checkDataConsistency(Set*)
{
    return CPI::RC_OK;
}

} // namespace CCF
