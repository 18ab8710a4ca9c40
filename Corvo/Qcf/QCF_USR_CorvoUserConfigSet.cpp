/*
 * Keeps, loads, saves and applies the receiver's part of a user configuration set on top of the
 * common part. The overrides run the common set's version first and then walk ItemTable up to its
 * null entry, so one table fixes both which items take part and their order. Both parts share one
 * set file, which load() and save() open for the receiver records only after the common part has
 * finished with its own. These operations hold the set lock throughout, while the two real-time
 * link queries take the item lock instead. Two free functions at the end store and reload a test
 * set.
 */
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetFile.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace QCF::USR {

namespace {
// save() counts this extension as 4 characters in its length check, so the two must change
// together.
constexpr const char* SET_EXTENSION = ".ffg";
using ItemT = CorvoConfigTemplBaseC<CorvoUserConfigSetC>;
} // namespace

// clang-format off
const CorvoUserConfigSetC::ItemEntryT CorvoUserConfigSetC::ItemTable[] = {
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oAntennaConfig; }, AntennaConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oPowerConfig; }, PowerConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oOccupationConfig; }, OccupationConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oPositionConfig; }, PositionConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oRawDataLogConfig; }, RawDataLogConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oRawDataRingBufferConfig; }, RawDataRingBufferConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oRawDataAutoLogConfig; }, RawDataAutoLogConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oSatSettingsConfig; }, SatSettingsConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oRtmeInConfig; }, RtmeInConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oRtmeOutConfig; }, RtmeOutConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oPPSOutConfig; }, PPSOutConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oExtOscillatorConfig; }, ExtOscillatorConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oEventInOutConfig; }, EventInOutConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oMeteoConfig; }, MeteoConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oTiltConfig; }, TiltConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oHiddenPntConfig; }, HiddenPntConfigC::ID},
    {[](CorvoUserConfigSetC& s) -> ItemT& { return s.m_oNmeaOutConfig; }, NmeaOutConfigC::ID},
    {nullptr, 0},
};
// clang-format on

bool CorvoUserConfigSetC::setFilePath(char* path)
{
    char name[CCF::CONFIG_PATH_SIZE] = {};
    getFileName(name);
    // The order of the tests matters: getPath() has to fill the path before its length is taken.
    // The sum is checked before the name is appended, so a path beyond the limit is never built.
    if (name[0] == '\0' || getPath(path) != CPI::RC_OK ||
        std::strlen(path) + std::strlen(name) > CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return false;
    }
    std::strcat(path, name);
    return true;
}

long CorvoUserConfigSetC::load(const char* name)
{
    BSS::TSK::GuardC guard(getSetLock());
    char path[CCF::CONFIG_PATH_SIZE];
    // This path only proves that the directory can be had before the common part is loaded;
    // setFilePath() fills the buffer again below.
    if (name == nullptr || name[0] == '\0' || getPath(path) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // A file of another version is a failed load, as for the common items.
    if (const long rc = CommonUserConfigSetC::load(name); rc != CPI::RC_OK) {
        return rc;
    }
    // The path is built from the set's own file name, not from the argument, so this step has to
    // follow the common load.
    if (!setFilePath(path)) {
        return CPI::RC_NOTOK;
    }
    CDT::SimpleIndexedFileC file(path);
    if (file.open() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // Another or missing version skips the receiver items but is no error: the load still answers
    // RC_OK, with the common items loaded.
    if (CCF::readSetVersion(file, VERSION_RECORD) == CPI::RC_OK) {
        for (const ItemEntryT* entry = ItemTable; entry->item != nullptr; ++entry) {
            // An item missing from the file keeps its default.
            (void)CCF::readSetItem(file, static_cast<unsigned short>(entry->id - getBaseId()), entry->item(*this));
        }
    }
    (void)file.close(); // only read from
    return CPI::RC_OK;
}

long CorvoUserConfigSetC::save()
{
    BSS::TSK::GuardC guard(getSetLock());
    CCF::InfoConfigC info;
    getInfoConfig(info);
    // A set without a file name gets one here. A failure to find a free name ends the save before
    // anything is written.
    if (info.getFileName()[0] == '\0') {
        char name[16];
        if (getUniqueConfigSetFileName(SET_EXTENSION, name, false) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        // The name goes into the set, so that later saves reuse it, and into the local copy, from
        // which the path is built below.
        setInfoFileName(name);
        info.setFileName(name);
    }
    char path[CCF::CONFIG_PATH_SIZE];
    if (getPath(path) != CPI::RC_OK ||
        std::strlen(path) + std::strlen(info.getFileName()) + 4 > CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return CPI::RC_NOTOK;
    }
    // The common items' failure fails the save too, after the receiver's
    // items were written all the same.
    long rc = CommonUserConfigSetC::save();
    std::strcat(path, info.getFileName());
    std::strcat(path, SET_EXTENSION);
    CDT::SimpleIndexedFileC file(path);
    if (CCF::openOrCreateSetFile(file) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // The version is written even when the common save failed, but its result counts only if there
    // was no earlier failure. The loop below treats each item in the same way, so one failed item
    // does not keep the others from being written.
    if (const long version = CCF::writeSetVersion(file, VERSION_RECORD); rc == CPI::RC_OK) {
        rc = version;
    }
    for (const ItemEntryT* entry = ItemTable; entry->item != nullptr; ++entry) {
        // The record number is the id less the base: with a base of 2000, an id of 2101 would go
        // to record 101.
        const long written =
            CCF::writeSetItem(file, static_cast<unsigned short>(entry->id - getBaseId()), entry->item(*this));
        if (rc == CPI::RC_OK) {
            rc = written;
        }
    }
    // The file is closed whatever happened before, and a failed close fails the save. The specific
    // code kept in rc is reduced to RC_NOTOK here.
    const long closed = file.close();
    return rc == CPI::RC_OK && closed == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

long CorvoUserConfigSetC::get()
{
    BSS::TSK::GuardC guard(getSetLock());
    const long common = CommonUserConfigSetC::get();
    // The receiver items are fetched even if the common part failed; the common failure is then
    // the one reported.
    const long own = CCF::eachSetItem(*this, ItemTable, [](auto& item) { return item.get(); });
    return common != CPI::RC_OK ? common : own;
}

long CorvoUserConfigSetC::activate()
{
    BSS::TSK::GuardC guard(getSetLock());
    // Unlike get(), a failure of the common part stops here, and no receiver item is activated.
    if (CommonUserConfigSetC::activate() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const long rc = CCF::eachSetItem(*this, ItemTable, [](auto& item) { return item.activate(false); });
    return rc == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

bool CorvoUserConfigSetC::isRtmeInConfigured()
{
    BSS::TSK::GuardC guard(getItemLock());
    // An empty list counts as not configured, since any_of answers false for it.
    return std::any_of(m_oRtmeInConfig.m_vecItems.begin(), m_oRtmeInConfig.m_vecItems.end(),
                       [](const RtmeInConfigItemC& entry) { return entry.isActive(); });
}

bool CorvoUserConfigSetC::isRtmeOutConfigured()
{
    BSS::TSK::GuardC guard(getItemLock());
    return std::any_of(m_oRtmeOutConfig.m_vecItems.begin(), m_oRtmeOutConfig.m_vecItems.end(),
                       [](const RtmeOutConfigItemC& entry) { return entry.isActive(); });
}

unsigned long CorvoUserConfigSetC::IsPortUsed(unsigned char port)
{
    BSS::TSK::GuardC guard(getSetLock());
    // The answers of the common part and of each receiver item are joined bit by bit, so 0 means
    // that none of them reported a use of the port.
    unsigned long used = CommonUserConfigSetC::IsPortUsed(port);
    for (const ItemEntryT* entry = ItemTable; entry->item != nullptr; ++entry) {
        used |= entry->item(*this).IsPortUsed(port);
    }
    return used;
}

long CorvoUserConfigSetC::checkConsistency()
{
    BSS::TSK::GuardC guard(getSetLock());
    if (CommonUserConfigSetC::checkConsistency() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    for (const ItemEntryT* entry = ItemTable; entry->item != nullptr; ++entry) {
        // The check stops at the first item that objects. Each item is handed the whole set, so it
        // can be judged against the other items.
        if (entry->item(*this).checkConsistency(this) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    return CPI::RC_OK;
}

void CorvoUserConfigSetC::activateInitConfig()
{
    BSS::TSK::GuardC guard(getSetLock());
    // A freshly built set supplies the default values, so this set's own receiver items are not
    // changed by the loop below. It is destroyed after storeOff and before the lock is released.
    CorvoUserConfigSetC defaults;
    CommonUserConfigSetC::activateInitConfig(defaults);
    // Off for the defaults, then as it was (see the common set).
    const DirectStoreOffC storeOff;
    // The defaults only clear what the set replaces: the set's own
    // activation follows and answers for what it puts in force.
    for (const ItemEntryT* entry = ItemTable; entry->item != nullptr; ++entry) {
        (void)entry->item(defaults).activate(false);
    }
}

} // namespace QCF::USR

namespace {
// The name carries no extension because save() appends it. As it is not empty, save() looks for no
// free number and repeated stores go to the same file.
constexpr const char* DEVELOPER_SET_FILE = "test1";
} // namespace

long storeConfig()
{
    QCF::USR::CorvoUserConfigSetC set;
    CCF::InfoConfigC info;
    set.getInfoConfig(info);
    info.setName(u"Test ");
    info.setFileName(DEVELOPER_SET_FILE);
    // The edits above touch only a local copy. Activating it against a proxy of the set has to
    // come before save(), which reads the file name from the set again.
    const long rc = info.activate(CCF::ConfigSetProxyPtrT(new CCF::CommonConfigSetProxyC(nullptr, &set, true)), false);
    return rc != CPI::RC_OK ? rc : set.save();
}

long loadConfig()
{
    QCF::USR::CorvoUserConfigSetC set;
    const long rc = set.load(DEVELOPER_SET_FILE);
    return rc != CPI::RC_OK ? rc : set.activate();
}
