/*
 * Loads, saves, fetches and activates the system items as one set, with ConfigSetTable naming the
 * items for all four operations. Each of these holds the set lock from start to end, so they do
 * not interleave on the same set. Loading only reads the file into the items; a separate
 * `activate` puts them into force. The active set's name is copied out under the item lock
 * instead.
 */
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>

namespace CCF::SYS {

namespace {
constexpr unsigned short COMMON_NETWORK_RECORD_ID = 12;
}

// Each row reaches its item through a function returning the common base, because the items have
// different types. Rows are activated in this order, and the row with a null function ends the
// walk, so it must stay last.
const ConfigSetTableEntryT<CommonSystemConfigSetC> CommonSystemConfigSetC::ConfigSetTable[] = {
    {[](CommonSystemConfigSetC& s) -> CommonConfigTemplBaseC<CommonSystemConfigSetC>& { return s.m_oTimeConfig; },
     TimeConfigC::ID, 0xFFFF},
    {[](CommonSystemConfigSetC& s) -> CommonConfigTemplBaseC<CommonSystemConfigSetC>& { return s.m_oInstIdConfig; },
     InstIdConfigC::ID, 0xFFFF},
    // Both network items fall back on the older record they shared.
    {[](CommonSystemConfigSetC& s) -> CommonConfigTemplBaseC<CommonSystemConfigSetC>& { return s.m_oNetConfig; },
     NetConfigC::ID, COMMON_NETWORK_RECORD_ID},
    {[](CommonSystemConfigSetC& s) -> CommonConfigTemplBaseC<CommonSystemConfigSetC>& { return s.m_oEthernetConfig; },
     EthernetConfigC::ID, COMMON_NETWORK_RECORD_ID},
    {[](CommonSystemConfigSetC& s) -> CommonConfigTemplBaseC<CommonSystemConfigSetC>& { return s.m_oConfigSetConfig; },
     ConfigSetConfigC::ID, 0xFFFF},
    {nullptr, 0, 0xFFFF},
};

long CommonSystemConfigSetC::getPath(char* path)
{
    return getConfigDirectory(DEVICE_RAM_DISK, DIR_SYSTEM, path) ? CPI::RC_OK : CPI::RC_NOTOK;
}

// `name` needs room for 11 bytes: the ten characters of "system.ffg" and the terminator.
void CommonSystemConfigSetC::getFileName(char* name)
{
    std::strcpy(name, FILE_NAME);
}

long CommonSystemConfigSetC::load(const char* name)
{
    BSS::TSK::GuardC guard(getSetLock());
    char path[CONFIG_PATH_SIZE];
    // The tests run left to right, so `path` is filled only once the name is known to be present
    // and not empty.
    if (name == nullptr || name[0] == '\0' || getPath(path) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const size_t used = std::strlen(path);
    // The extension is added here, so callers pass "system", not "system.ffg". snprintf returns
    // the length the text would have had: for "system" that is 10, and with only 10 bytes left the
    // name would be cut, so 10 >= 10 refuses it rather than opening another file.
    const int n = std::snprintf(path + used, sizeof path - used, "%s.ffg", name);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path - used) {
        return CPI::RC_NOTOK;
    }
    CDT::SimpleIndexedFileC file(path);
    if (file.open() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // The version is checked before any item is read, which keeps the items unchanged when the
    // file does not match. Whatever code the check fails with, the caller gets RC_IVVERSION.
    long rc = readSetVersion(file, 0);
    if (rc == CPI::RC_OK) {
        readSetItems(file, *this, ConfigSetTable, [](unsigned short) {});
    }
    (void)file.close(); // only read from
    return rc == CPI::RC_OK ? CPI::RC_OK : CPI::RC_IVVERSION;
}

long CommonSystemConfigSetC::save()
{
    BSS::TSK::GuardC guard(getSetLock());
    char path[CONFIG_PATH_SIZE];
    // Measured before strcat runs, since strcat has no bound of its own; `>=` keeps one place for
    // the terminator.
    if (getPath(path) != CPI::RC_OK || std::strlen(path) + std::strlen(FILE_NAME) >= CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return CPI::RC_NOTOK;
    }
    std::strcat(path, FILE_NAME);
    CDT::SimpleIndexedFileC file(path);
    if (openOrCreateSetFile(file) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const long written = writeSetItems(file, *this, ConfigSetTable);
    // The file is closed even after a failed write, and the close result counts too: the save
    // succeeds only if both do.
    const long closed = file.close();
    return written == CPI::RC_OK && closed == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

long CommonSystemConfigSetC::get()
{
    BSS::TSK::GuardC guard(getSetLock());
    return eachSetItem(*this, ConfigSetTable, [](ConfigBaseC& item) { return item.get(); });
}

long CommonSystemConfigSetC::activate()
{
    BSS::TSK::GuardC guard(getSetLock());
    // Each item answers for itself: one the system refuses is put back to
    // the values in force, one whose direct store fails is in force and is
    // written with the whole set at the next save.
    for (const auto* entry = ConfigSetTable; entry->item != nullptr; ++entry) {
        (void)entry->item(*this).activate(false);
    }
    // RC_OK means that every item was asked, not that every item was accepted.
    return CPI::RC_OK;
}

void CommonSystemConfigSetC::getActiveConfigSetName(char16_t* name)
{
    BSS::TSK::GuardC guard(getItemLock());
    // Copies the whole field of NAME_LENGTH units, not just up to a terminator, so the caller's
    // buffer must hold that many char16_t.
    std::memcpy(name, m_oConfigSetConfig.getName(), sizeof(char16_t) * ConfigSetConfigC::NAME_LENGTH);
}

BSS::HAL::HardwareControllerC* CommonSystemConfigSetC::getHardwareController()
{
    return m_poBasicSysService != nullptr ? m_poBasicSysService->getCommonHardwareController() : nullptr;
}

BSS::TIM::TimeZoneC* CommonSystemConfigSetC::getSystemTimeZone()
{
    return &BSS::TIM::TimeZoneC::getSystemTimeZone();
}

} // namespace CCF::SYS
