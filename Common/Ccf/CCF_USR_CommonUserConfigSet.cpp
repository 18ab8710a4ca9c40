/*
 * Moves a user configuration set between memory, its set file and the running system, and manages
 * the stored sets as pairs of set file and archive. One table of items drives load, save,
 * activation, the consistency check and the port query. The methods for stored sets find them by
 * listing a directory, and match a set with its default copy by the set's name, since the file
 * names are independent numbers. They call one another while holding the set lock, so the same
 * task must be able to take it again; the item lock is taken inside it and guards the information
 * item.
 */
#include "Ccf/CCF_USR_CommonUserConfigSet.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/CCF_USR_DefaultConfigSet.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>

namespace CCF::USR {

namespace {
constexpr const char* SET_EXTENSION = ".ffg";
constexpr const char* ARCHIVE_EXTENSION = ".afg";
constexpr unsigned MAX_LISTED_PATH = 260;

// Joins directory, name and extension with nothing between them, so the directory has to end in
// its separator. snprintf returns the length it needed: a path that was cut gives n at or above
// CONFIG_PATH_SIZE and is reported as false rather than used.
bool setPath(char* path, unsigned char kind, const char* name, const char* extension)
{
    char directory[CONFIG_PATH_SIZE];
    if (!getConfigDirectory(DEVICE_RAM_DISK, kind, directory)) {
        return false;
    }
    const int n = std::snprintf(path, CONFIG_PATH_SIZE, "%s%s%s", directory, name, extension);
    return n > 0 && static_cast<unsigned>(n) < CONFIG_PATH_SIZE;
}

// Creates the file or empties an existing one. A short write still leaves a file behind, which the
// caller has to remove.
[[nodiscard]] bool writeImage(const char* path, const unsigned char* data, unsigned long size)
{
    std::FILE* file = std::fopen(path, "wb+");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered bytes may reach the disk only here.
    return std::fclose(file) == 0 && ok;
}

// The working name of a file being made: not listed, and no set's name.
bool workPath(char* work, const char* path)
{
    const int n = std::snprintf(work, CONFIG_PATH_SIZE, "%s.new", path);
    return n > 0 && static_cast<unsigned>(n) < CONFIG_PATH_SIZE;
}

// A file exists here when it can be opened for reading.
bool fileExists(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file != nullptr) {
        std::fclose(file);
    }
    return file != nullptr;
}

// The working files of a copy, removed when a copy that failed ends: it
// leaves none behind in the set directory. A finished copy has given them
// their names.
class WorkFilesC {
public:
    // Keeps the pointers and not the text, so both path buffers must outlive this object.
    WorkFilesC(const char* set, const char* archive) : m_set(set), m_archive(archive) {}
    WorkFilesC(const WorkFilesC&) = delete;
    WorkFilesC& operator=(const WorkFilesC&) = delete;
    ~WorkFilesC()
    {
        if (m_finished) {
            return;
        }
        for (const char* path : {m_set, m_archive}) {
            if (fileExists(path)) {
                (void)BSS::HAL::PathMapC::removeFile(path); // one that stays is written over by the next copy
            }
        }
    }

    void Finished() { m_finished = true; }

private:
    const char* m_set;
    const char* m_archive;
    bool m_finished = false;
};
} // namespace

// Each accessor picks an item out of the set it is given, so the same table serves this set and a
// separate set of defaults. The loops stop at the entry whose accessor is null, which therefore
// has to stay last. Activation and the consistency check follow the order of the entries.
const ConfigSetTableEntryT<CommonUserConfigSetC> CommonUserConfigSetC::ConfigSetTable[] = {
    {[](CommonUserConfigSetC& s) -> CommonConfigTemplBaseC<CommonUserConfigSetC>& { return s.m_oInfoConfig; },
     InfoConfigC::ID, 0xFFFF},
    {[](CommonUserConfigSetC& s) -> CommonConfigTemplBaseC<CommonUserConfigSetC>& { return s.m_oIdGeneratorConfig; },
     IdGeneratorConfigC::ID, 0xFFFF},
    {[](CommonUserConfigSetC& s) -> CommonConfigTemplBaseC<CommonUserConfigSetC>& { return s.m_oPortDeviceConfig; },
     PortDeviceConfigC::ID, 0xFFFF},
    {[](CommonUserConfigSetC& s) -> CommonConfigTemplBaseC<CommonUserConfigSetC>& { return s.m_oAsciiInputConfig; },
     AsciiInputConfigC::ID, 0xFFFF},
    {[](CommonUserConfigSetC& s) -> CommonConfigTemplBaseC<CommonUserConfigSetC>& { return s.m_oExportJobConfig; },
     ExportJobConfigC::ID, 0xFFFF},
    {[](CommonUserConfigSetC& s) -> CommonConfigTemplBaseC<CommonUserConfigSetC>& { return s.m_oSerialNetConfig; },
     SerialNetConfigC::ID, 0xFFFF},
    {nullptr, 0, 0xFFFF},
};

CommonUserConfigSetC::CommonUserConfigSetC() : m_oInfoConfig("SafeConfig") {}

long CommonUserConfigSetC::getPath(char* path)
{
    return getConfigDirectory(DEVICE_RAM_DISK, DIR_CONFIG, path) ? CPI::RC_OK : CPI::RC_NOTOK;
}

void CommonUserConfigSetC::getFileName(char* name)
{
    std::strcpy(name, m_szFileName);
}

// Notes the file name first, then opens the file, checks its version and reads the items. A name
// that is null, empty or too long is refused before anything is noted.
long CommonUserConfigSetC::load(const char* name)
{
    BSS::TSK::GuardC guard(getSetLock());
    char path[CONFIG_PATH_SIZE];
    // The longest name accepted has FILE_NAME_SIZE - 1 characters. With the 4 of the extension and
    // the terminator that makes FILE_NAME_SIZE + 4, the exact size of m_szFileName.
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= InfoConfigC::FILE_NAME_SIZE ||
        getPath(path) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    std::snprintf(m_szFileName, sizeof m_szFileName, "%s%s", name, SET_EXTENSION);
    const size_t used = std::strlen(path);
    if (used + std::strlen(m_szFileName) >= CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return CPI::RC_NOTOK;
    }
    std::strcat(path, m_szFileName);
    CDT::SimpleIndexedFileC file(path);
    if (file.open() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // The version is read before any item, so a file of another version leaves the items as they
    // were.
    const long rc = readSetVersion(file, 0);
    if (rc == CPI::RC_OK) {
        readSetItems(file, *this, ConfigSetTable, [&](unsigned short id) {
            if (id == InfoConfigC::ID) {
                // The name the file was opened under takes the place of the one in its record.
                // save builds its path from this item, and a restored default still carries the
                // record of the file it was copied from.
                m_oInfoConfig.setFileName(name);
            }
        });
    }
    (void)file.close(); // only read from
    return rc == CPI::RC_OK ? CPI::RC_OK : CPI::RC_IVVERSION;
}

// Writes to the file named by the information item, not to the one in m_szFileName. After
// setInfoFileName the two can differ until the next load.
long CommonUserConfigSetC::save()
{
    BSS::TSK::GuardC guard(getSetLock());
    char path[CONFIG_PATH_SIZE];
    const char* name = m_oInfoConfig.getFileName();
    // The 4 is the length of the extension. Testing the sum here keeps both strcat calls below
    // within the path limit.
    if (name[0] == '\0' || getPath(path) != CPI::RC_OK ||
        std::strlen(path) + std::strlen(name) + 4 >= CDT::SimpleIndexedFileC::MAX_PATH_LENGTH) {
        return CPI::RC_NOTOK;
    }
    std::strcat(path, name);
    std::strcat(path, SET_EXTENSION);
    CDT::SimpleIndexedFileC file(path);
    if (openOrCreateSetFile(file) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const long written = writeSetItems(file, *this, ConfigSetTable);
    // The file is closed after a failed write as well, and a failed close fails the save.
    const long closed = file.close();
    return written == CPI::RC_OK && closed == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

// Fills this set from what is in force. The file name comes from the configurator's current set;
// when that is this very set, or there is none, the name stays as it is.
long CommonUserConfigSetC::get()
{
    BSS::TSK::GuardC guard(getSetLock());
    CommonUserConfigSetC* current = nullptr;
    if (CommonConfiguratorC* config = CommonConfiguratorC::getCommonConfigurator()) {
        config->getCommonConfigSet(current);
    }
    if (current != nullptr && current != this) {
        current->getFileName(m_szFileName);
    }
    return eachSetItem(*this, ConfigSetTable, [](ConfigBaseC& item) { return item.get(); });
}

// Checks the whole set, puts the defaults in force, then activates the items one after another.
// Once the check has passed the result is RC_OK, whatever single items answer.
long CommonUserConfigSetC::activate()
{
    BSS::TSK::GuardC guard(getSetLock());
    // Comes before any change, so an inconsistent set leaves the system as it was.
    if (checkConsistency() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // Has to run before the loop below; after it, the defaults would replace what the set has just
    // put in force.
    activateInitConfig();
    CommonUserConfigSetC* current = nullptr;
    if (CommonConfiguratorC* config = CommonConfiguratorC::getCommonConfigurator()) {
        config->getCommonConfigSet(current);
    }
    if (current != nullptr && current != this) {
        // This set's lock is already held, so the order is this set first and the current one
        // second. Both name buffers have the same size, which lets the whole array be copied.
        BSS::TSK::GuardC currentGuard(current->getSetLock());
        std::memcpy(current->m_szFileName, m_szFileName, sizeof m_szFileName);
    }
    // Each item answers for itself: one the system refuses is put back to
    // the values in force, one whose direct store fails is in force and is
    // written with the whole set at the next save.
    for (const auto* entry = ConfigSetTable; entry->item != nullptr; ++entry) {
        (void)entry->item(*this).activate(false);
    }
    return CPI::RC_OK;
}

// Joins the items' answers bit by bit. If the serial network item answers 0x800 and the others 0,
// the result is 0x800; 0 means that no item claims the port.
unsigned long CommonUserConfigSetC::IsPortUsed(unsigned char port)
{
    unsigned long used = 0;
    for (const auto* entry = ConfigSetTable; entry->item != nullptr; ++entry) {
        used |= entry->item(*this).IsPortUsed(port);
    }
    return used;
}

// Stops at the first item that objects and reports RC_NOTOK in place of that item's own code. Each
// item gets the whole set, so it can compare itself with the others.
long CommonUserConfigSetC::checkConsistency()
{
    BSS::TSK::GuardC guard(getSetLock());
    for (const auto* entry = ConfigSetTable; entry->item != nullptr; ++entry) {
        if (entry->item(*this).checkConsistency(this) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    return CPI::RC_OK;
}

// A newly built set serves as the source of the defaults. A derived set can override this and hand
// defaults of its own to the overload.
void CommonUserConfigSetC::activateInitConfig()
{
    CommonUserConfigSetC defaults;
    activateInitConfig(defaults);
}

// The accessors are applied to `defaults`, so this set's own items are not the source of what is
// activated here.
void CommonUserConfigSetC::activateInitConfig(CommonUserConfigSetC& defaults)
{
    // Off for the defaults, then as it was: safe mode and sets without files
    // keep it off for the set's own activation too.
    const DirectStoreOffC storeOff;
    // The defaults only clear what the set replaces: the set's own
    // activation follows and answers for what it puts in force.
    for (const auto* entry = ConfigSetTable; entry->item != nullptr; ++entry) {
        (void)entry->item(defaults).activate(false);
    }
}

void CommonUserConfigSetC::enableDirectUserConfigStore(bool enable)
{
    if (CommonConfiguratorC* config = CommonConfiguratorC::getCommonConfigurator()) {
        config->enableDirectUserConfigStore(enable);
    }
}

// Remembers the former state instead of assuming it was on, so that uses can nest. With the store
// on, the outer object keeps true and the inner one false; leaving the inner one keeps the store
// off, and leaving the outer one turns it on again.
CommonUserConfigSetC::DirectStoreOffC::DirectStoreOffC()
{
    const CommonConfiguratorC* config = CommonConfiguratorC::getCommonConfigurator();
    m_bWasOn = config != nullptr && config->bIsDirectUserConfigStoreEnabled();
    enableDirectUserConfigStore(false);
}

CommonUserConfigSetC::DirectStoreOffC::~DirectStoreOffC()
{
    enableDirectUserConfigStore(m_bWasOn);
}

void CommonUserConfigSetC::setInfoFileName(const char* name)
{
    BSS::TSK::GuardC guard(getItemLock());
    m_oInfoConfig.setFileName(name);
}

void CommonUserConfigSetC::getInfoConfig(InfoConfigC& info)
{
    BSS::TSK::GuardC guard(getItemLock());
    info = m_oInfoConfig;
}

// The name comes back without its extension, and `name` must have room for it; the callers here
// pass 16 characters. They create the file while still holding the set lock, so that another
// caller under this lock is not given the same number.
long CommonUserConfigSetC::getUniqueConfigSetFileName(const char* extension, char* name, bool userDefault)
{
    BSS::TSK::GuardC guard(getSetLock());
    char directory[CONFIG_PATH_SIZE];
    if (!getConfigDirectory(DEVICE_RAM_DISK, userDefault ? DIR_CONFIG_DEFAULT : DIR_CONFIG, directory)) {
        return CPI::RC_NOTOK;
    }
    return findFreeConfigSetName(directory, extension, name) ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace CCF::USR

namespace CCF::USR {

// Appends to `list` without clearing it, then sorts the whole list. A file that cannot be read or
// belongs to another creator is skipped, and a missing directory adds nothing. For a device other
// than the RAM disk `userDefault` has no effect.
void CommonUserConfigSetC::getConfigSetList(unsigned char device, bool userDefault, ConfigSetListC& list)
{
    BSS::TSK::GuardC guard(getSetLock());
    const bool ramDisk = device == DEVICE_RAM_DISK;
    char directory[CONFIG_PATH_SIZE];
    if (!getConfigDirectory(device, ramDisk && userDefault ? DIR_CONFIG_DEFAULT : DIR_CONFIG, directory)) {
        return;
    }
    char pattern[CONFIG_PATH_SIZE];
    // A pattern that was cut could match the wrong files, so nothing is listed then.
    if (std::snprintf(pattern, sizeof pattern, "%s*%s", directory, ramDisk ? SET_EXTENSION : ".xfg") >=
        static_cast<int>(sizeof pattern)) {
        return;
    }
    void* search = nullptr;
    BSS::HAL::FILEINFO found;
    for (long rc = BSS::HAL::PathMapC::findFirstFile(pattern, search, &found); rc == CPI::RC_OK;
         rc = BSS::HAL::PathMapC::findNextFile(search, &found)) {
        char path[CONFIG_PATH_SIZE];
        const int n = std::snprintf(path, sizeof path, "%s%s", directory, found.name);
        // A path of 260 characters passes, one of 261 is skipped.
        if (n <= 0 || static_cast<unsigned>(n) > MAX_LISTED_PATH) {
            continue;
        }
        InfoConfigC info;
        if (ramDisk) {
            CDT::SimpleIndexedFileC file(path);
            if (file.open() != CPI::RC_OK) {
                continue;
            }
            // Records are numbered from the set's base: with base 2000, the item of ID 2015 would
            // be record 15.
            const bool read = readSetItem(file, static_cast<unsigned short>(InfoConfigC::ID - getBaseId()), info);
            (void)file.close(); // only read from
            // For a set whose creator is 3, files of creators 3 and 0 are listed. With the creator
            // 0 that this class returns, only those of creator 0 are.
            if (!read || (info.getConfigCreator() != getConfigCreator() && info.getConfigCreator() != 0)) {
                continue;
            }
            // The file's real name replaces the one in its record: "00000012.ffg" gives
            // "00000012". The name is cut only now because `path` needed the extension.
            char* dot = std::strrchr(found.name, '.');
            if (dot != nullptr) {
                *dot = '\0';
            }
            info.setFileName(found.name);
        } else if (ConfigSetWrapperC().readExportableHeader(path, info) != CPI::RC_OK ||
                   info.getConfigCreator() != getConfigCreator()) {
            // Outside the RAM disk the creator has to match exactly; creator 0 gets no exception
            // here.
            continue;
        }
        list.append(info);
    }
    // The loop passes over files by `continue` and has no return inside, so the search is closed
    // whichever files were skipped.
    BSS::HAL::PathMapC::findClose(search);
    (void)list.sort(); // cannot fail
}

// Works on a copy because serializing an item is not a const operation. The file stays open and
// the caller closes it.
long CommonUserConfigSetC::saveInfoConfig(CDT::SimpleIndexedFileC& file, const InfoConfigC& info)
{
    BSS::TSK::GuardC guard(getSetLock());
    InfoConfigC copy = info;
    return writeSetItem(file, static_cast<unsigned short>(InfoConfigC::ID - getBaseId()), copy);
}

// Opens an existing set file and writes just its information record. The result of the close
// counts, as in save.
long CommonUserConfigSetC::writeInfoInto(const char* path, const InfoConfigC& info)
{
    CDT::SimpleIndexedFileC file(path);
    if (file.open() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const long written = saveInfoConfig(file, info);
    const long closed = file.close();
    return written == CPI::RC_OK && closed == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

// Copies the set file and its archive under working names, gives the copy its own information
// record, then renames both into place. `to` is changed on the way, so after a failure it may
// already hold a new file name, date and kind.
long CommonUserConfigSetC::copy(const InfoConfigC& from, InfoConfigC& to, bool overwrite)
{
    BSS::TSK::GuardC guard(getSetLock());
    // The source name is cut to 17 characters.
    char source[InfoConfigC::TEXT_LENGTH + 1] = {};
    std::snprintf(source, sizeof source, "%.17s", from.getFileName());
    char sourceSet[CONFIG_PATH_SIZE];
    char sourceArchive[CONFIG_PATH_SIZE];
    if (!setPath(sourceSet, DIR_CONFIG, source, SET_EXTENSION) ||
        !setPath(sourceArchive, DIR_CONFIG, source, ARCHIVE_EXTENSION)) {
        return CPI::RC_NOTOK;
    }
    // The number is written back into `to`, which tells the caller where the copy went.
    if (to.getFileName()[0] == '\0') {
        char name[16];
        if (getUniqueConfigSetFileName(SET_EXTENSION, name, false) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        to.setFileName(name);
    }
    char targetSet[CONFIG_PATH_SIZE];
    char targetArchive[CONFIG_PATH_SIZE];
    if (!setPath(targetSet, DIR_CONFIG, to.getFileName(), SET_EXTENSION) ||
        !setPath(targetArchive, DIR_CONFIG, to.getFileName(), ARCHIVE_EXTENSION)) {
        return CPI::RC_NOTOK;
    }
    // Either file of the pair blocks the copy: an archive left without its set would otherwise be
    // joined to the new one. RC_IVPARAM lets the caller tell this case from a failed copy.
    if (!overwrite && (fileExists(targetArchive) || fileExists(targetSet))) {
        return CPI::RC_IVPARAM;
    }
    // The copy is made under working names beside its place and becomes a
    // set when its set file takes its name: a copy cut short is never
    // listed, and a failed one removes its working files (a death leaves
    // them to be written over by the next copy to that name). A set it
    // replaces loses its archive first, so that the new set is never paired
    // with the old one's records. Only a death between the two renames
    // leaves the new set without its archive (its items whole, its records
    // at their defaults).
    char workSet[CONFIG_PATH_SIZE];
    char workArchive[CONFIG_PATH_SIZE];
    if (!workPath(workSet, targetSet) || !workPath(workArchive, targetArchive)) {
        return CPI::RC_NOTOK;
    }
    // Declared after the lock and the path buffers, so it is destroyed before them: the cleanup
    // runs under the lock and with its paths still valid.
    WorkFilesC work(workSet, workArchive);
    CDT::SimpleIndexedFileC set(sourceSet);
    if (const long rc = set.copy(workSet, true); rc != CPI::RC_OK) {
        return rc;
    }
    // Date, kind and creator are set here; the rest of `to`, such as its name, is what the caller
    // put there. The copy of a user default is thus a normal set.
    to.setTimeStamp(BSS::TIM::ModJulC().setFromLocalTime().getDate());
    to.setSetKind(InfoConfigC::SET_NORMAL);
    to.setConfigCreator(from.getConfigCreator());
    // The record is written before the rename, so the copy is never listed with the source's
    // information.
    if (writeInfoInto(workSet, to) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const bool archived = fileExists(sourceArchive);
    if (archived && BSS::HAL::PathMapC::copyFile(sourceArchive, workArchive, true) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // This applies even when the source has no archive, since the old one would otherwise stay
    // beside the new set. The source's archive has already been copied, so nothing is lost if
    // source and target have the same name.
    if (overwrite && fileExists(targetArchive) && BSS::HAL::PathMapC::removeFile(targetArchive) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // The set file goes first, and if its rename fails the archive is not renamed. If the
    // archive's rename fails, the new set stays in place without it and the result is RC_NOTOK.
    if (BSS::HAL::PathMapC::renameFile(workSet, targetSet, overwrite) != CPI::RC_OK ||
        (archived && BSS::HAL::PathMapC::renameFile(workArchive, targetArchive, overwrite) != CPI::RC_OK)) {
        return CPI::RC_NOTOK;
    }
    work.Finished();
    return CPI::RC_OK;
}

// Carries on after a failed step, so as much as possible is removed, and reports RC_NOTOK if any
// step failed. An empty file name is answered with RC_NA before a path is built from it.
long CommonUserConfigSetC::del(const InfoConfigC& info, bool keepSetFile, bool noConversion)
{
    BSS::TSK::GuardC guard(getSetLock());
    if (info.getFileName()[0] == '\0') {
        return CPI::RC_NA;
    }
    char set[CONFIG_PATH_SIZE];
    char archive[CONFIG_PATH_SIZE];
    if (!setPath(set, DIR_CONFIG, info.getFileName(), SET_EXTENSION) ||
        !setPath(archive, DIR_CONFIG, info.getFileName(), ARCHIVE_EXTENSION)) {
        return CPI::RC_NOTOK;
    }
    long rc = CPI::RC_OK;
    // A default copy that cannot go stays listed for a set that is gone.
    InfoConfigC normal = info;
    // Conversion also deletes the copy in the default directory. The methods that replace or
    // restore sets pass `noConversion` to keep that copy, which restoreUserDefaultConfig needs as
    // its source.
    if (!keepSetFile && !noConversion && info.getSetKind() == InfoConfigC::SET_USER_DEFAULT &&
        convertUserDefault2NormalConfig(normal) != CPI::RC_OK) {
        rc = CPI::RC_NOTOK;
    }
    // The archive goes before the set file: one that stayed behind its set
    // would be taken for the archive of the next set of this file name (and
    // refuse a copy to it), while a set cut short of its archive is still a
    // set, with its records at their defaults, to be deleted again.
    if (fileExists(archive) && BSS::HAL::PathMapC::removeFile(archive) != CPI::RC_OK) {
        rc = CPI::RC_NOTOK;
    }
    if (!keepSetFile && BSS::HAL::PathMapC::removeFile(set) != CPI::RC_OK) {
        rc = CPI::RC_NOTOK;
    }
    return rc;
}

// Sets are compared by their name, not their file name. The lock covers this set's own item;
// `info` belongs to the caller.
void CommonUserConfigSetC::setSetKind(InfoConfigC& info, unsigned char kind)
{
    info.setSetKind(kind);
    BSS::TSK::GuardC guard(getItemLock());
    if (BSS_UTI_wcscmp(m_oInfoConfig.getName(), info.getName()) == 0) {
        m_oInfoConfig.setSetKind(kind);
    }
}

// Marks the set as a user default and puts a copy of it, with its archive if there is one, into
// the default directory under a free number. `force` lets a set of another kind through, for
// example one that is a user default already.
long CommonUserConfigSetC::convertConfig2UserDefault(InfoConfigC& info, bool force)
{
    BSS::TSK::GuardC guard(getSetLock());
    if (!force && info.getSetKind() != InfoConfigC::SET_NORMAL) {
        return CPI::RC_IVPARAM;
    }
    char set[CONFIG_PATH_SIZE];
    char archive[CONFIG_PATH_SIZE];
    char name[16];
    char defaultSet[CONFIG_PATH_SIZE];
    char defaultArchive[CONFIG_PATH_SIZE];
    // The order of the tests matters: `name` is filled by the third one and used by the two after
    // it. All paths are ready before the set is changed.
    if (!setPath(set, DIR_CONFIG, info.getFileName(), SET_EXTENSION) ||
        !setPath(archive, DIR_CONFIG, info.getFileName(), ARCHIVE_EXTENSION) ||
        getUniqueConfigSetFileName(SET_EXTENSION, name, true) != CPI::RC_OK ||
        !setPath(defaultSet, DIR_CONFIG_DEFAULT, name, SET_EXTENSION) ||
        !setPath(defaultArchive, DIR_CONFIG_DEFAULT, name, ARCHIVE_EXTENSION)) {
        return CPI::RC_NOTOK;
    }
    setSetKind(info, InfoConfigC::SET_USER_DEFAULT);
    // Comes before the copy, so the file in the default directory carries the user default kind
    // too.
    if (writeInfoInto(set, info) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    CDT::SimpleIndexedFileC file(set);
    if (file.copy(defaultSet, true) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // A set without archive has nothing to copy.
    if (fileExists(archive) && BSS::HAL::PathMapC::copyFile(archive, defaultArchive, true) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

// Undoes convertConfig2UserDefault: the set's record becomes normal again and its copy in the
// default directory is deleted. A set without such a copy still gives RC_OK.
long CommonUserConfigSetC::convertUserDefault2NormalConfig(InfoConfigC& info)
{
    BSS::TSK::GuardC guard(getSetLock());
    if (info.getSetKind() != InfoConfigC::SET_USER_DEFAULT) {
        return CPI::RC_IVPARAM;
    }
    char set[CONFIG_PATH_SIZE];
    if (!setPath(set, DIR_CONFIG, info.getFileName(), SET_EXTENSION)) {
        return CPI::RC_NOTOK;
    }
    setSetKind(info, InfoConfigC::SET_NORMAL);
    if (writeInfoInto(set, info) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    ConfigSetListC defaults;
    getConfigSetList(DEVICE_RAM_DISK, true, defaults);
    // The default copy has a number of its own, so it is found by the set's name. The search ends
    // at the first match.
    for (size_t i = 0; i < defaults.size(); ++i) {
        if (BSS_UTI_wcscmp(defaults[i].getName(), info.getName()) != 0) {
            continue;
        }
        char defaultSet[CONFIG_PATH_SIZE];
        char defaultArchive[CONFIG_PATH_SIZE];
        if (!setPath(defaultSet, DIR_CONFIG_DEFAULT, defaults[i].getFileName(), SET_EXTENSION) ||
            !setPath(defaultArchive, DIR_CONFIG_DEFAULT, defaults[i].getFileName(), ARCHIVE_EXTENSION) ||
            BSS::HAL::PathMapC::removeFile(defaultSet) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        if (fileExists(defaultArchive) && BSS::HAL::PathMapC::removeFile(defaultArchive) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        break;
    }
    return CPI::RC_OK;
}

// For a list of A (normal), A (user default) and B (normal) and the kind user default, the normal
// A is deleted and B stays, as no user default shares its name. If the active set is called A, the
// result is true and `info` names the user default A. On false `info` is left alone.
bool CommonUserConfigSetC::replaceByKind(const ConfigSetListC& list, unsigned char kind, InfoConfigC* info)
{
    InfoConfigC own;
    getInfoConfig(own);
    bool replaced = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].getSetKind() != kind) {
            continue;
        }
        for (size_t j = 0; j < list.size(); ++j) {
            if (list[j].getSetKind() == kind || BSS_UTI_wcscmp(list[j].getName(), list[i].getName()) != 0) {
                continue;
            }
            if (del(list[j], false, true) != CPI::RC_OK) {
                continue; // still there: it was not replaced
            }
            if (BSS_UTI_wcscmp(list[i].getName(), own.getName()) == 0) {
                replaced = true;
                *info = list[i];
            }
        }
    }
    return replaced;
}

// Lists the directory anew, so sets just deleted or written are taken into account. The first set
// in name order is the choice until one with the active name is found.
bool CommonUserConfigSetC::fallBackToActive(InfoConfigC* info)
{
    InfoConfigC own;
    getInfoConfig(own);
    ConfigSetListC list;
    getConfigSetList(DEVICE_RAM_DISK, false, list);
    if (list.size() == 0) {
        return false;
    }
    *info = list[0];
    for (size_t i = 0; i < list.size(); ++i) {
        if (BSS_UTI_wcscmp(list[i].getName(), own.getName()) == 0) {
            *info = list[i];
            break;
        }
    }
    return true;
}

// Deletes the stored factory defaults, writes the built-in ones under free numbers, and picks a
// set to activate if the active one was among those deleted. Without a supplier no set is written.
bool CommonUserConfigSetC::createDefaultConfig(InfoConfigC* info)
{
    BSS::TSK::GuardC guard(getSetLock());
    InfoConfigC own;
    getInfoConfig(own);
    DefaultConfigSetI* supplier = getDefaultConfigSet();
    // Stays 0 when there is no configurator or it has no sensor type properties.
    unsigned long defaultId = 0;
    if (CommonConfiguratorC* config = CommonConfiguratorC::getCommonConfigurator()) {
        if (SensorTypePropertiesC* properties = config->getCommonSensorTypeProperties()) {
            defaultId = properties->getDefConfigId();
        }
    }
    bool activeGone = false;
    ConfigSetListC list;
    getConfigSetList(DEVICE_RAM_DISK, false, list);
    for (size_t i = 0; i < list.size(); ++i) {
        // A set counts as gone only if its deletion succeeded; one that could not be deleted does
        // not make the active set change.
        if (list[i].getSetKind() == InfoConfigC::SET_FACTORY_DEFAULT && del(list[i], false, true) == CPI::RC_OK) {
            activeGone = activeGone || BSS_UTI_wcscmp(list[i].getName(), own.getName()) == 0;
        }
    }
    if (supplier != nullptr) {
        for (unsigned long n = 0; n < supplier->getDefConfigNo(defaultId); ++n) {
            char name[16];
            char setFile[CONFIG_PATH_SIZE];
            char archiveFile[CONFIG_PATH_SIZE];
            // One built-in set that finds no name or path is passed over, and the others are still
            // tried.
            if (getUniqueConfigSetFileName(SET_EXTENSION, name, false) != CPI::RC_OK ||
                !setPath(setFile, DIR_CONFIG, name, SET_EXTENSION) ||
                !setPath(archiveFile, DIR_CONFIG, name, ARCHIVE_EXTENSION)) {
                continue;
            }
            const unsigned char* set = supplier->getFWDefConfigData(defaultId, n);
            const unsigned char* archive = supplier->getApplDefConfigData(defaultId, n);
            // A set written short would be listed but not load; one whose
            // archive could not follow would come up with the application's
            // settings lost. Neither is left behind.
            if ((set != nullptr && !writeImage(setFile, set, supplier->getFWDefConfigDataSize(defaultId, n))) ||
                (archive != nullptr &&
                 !writeImage(archiveFile, archive, supplier->getApplDefConfigDataSize(defaultId, n)))) {
                (void)BSS::HAL::PathMapC::removeFile(setFile); // failing that, it is listed but does not load
                (void)BSS::HAL::PathMapC::removeFile(archiveFile); // failing that, the next set of the name takes it
            }
        }
    }
    // A set of the user's own that shares a built-in set's name is kept:
    // both are listed, and the active one stays active.
    return activeGone && fallBackToActive(info);
}

// Deletes the user defaults in the normal directory, copies those of the default directory back
// under free numbers, and then deletes other sets of the same names. True means that the active
// set was deleted and `info` names the one to activate next.
bool CommonUserConfigSetC::restoreUserDefaultConfig(InfoConfigC* info)
{
    BSS::TSK::GuardC guard(getSetLock());
    InfoConfigC own;
    getInfoConfig(own);
    char directory[CONFIG_PATH_SIZE];
    // Both directories are looked up before anything is deleted; the text in `directory` is not
    // used afterwards.
    if (!getConfigDirectory(DEVICE_RAM_DISK, DIR_CONFIG, directory) ||
        !getConfigDirectory(DEVICE_RAM_DISK, DIR_CONFIG_DEFAULT, directory)) {
        return false;
    }
    bool activeGone = false;
    ConfigSetListC list;
    getConfigSetList(DEVICE_RAM_DISK, false, list);
    for (size_t i = 0; i < list.size(); ++i) {
        // The set is deleted without conversion, which would remove the very copy that is restored
        // below.
        if (list[i].getSetKind() == InfoConfigC::SET_USER_DEFAULT && del(list[i], false, true) == CPI::RC_OK) {
            activeGone = activeGone || BSS_UTI_wcscmp(list[i].getName(), own.getName()) == 0;
        }
    }
    ConfigSetListC defaults;
    getConfigSetList(DEVICE_RAM_DISK, true, defaults);
    for (size_t i = 0; i < defaults.size(); ++i) {
        char name[16];
        char fromSet[CONFIG_PATH_SIZE];
        char toSet[CONFIG_PATH_SIZE];
        char fromArchive[CONFIG_PATH_SIZE];
        char toArchive[CONFIG_PATH_SIZE];
        // The file is copied with its record unchanged. The listing takes the file name from the
        // directory, so the old number in the record does no harm.
        if (getUniqueConfigSetFileName(SET_EXTENSION, name, false) != CPI::RC_OK ||
            !setPath(fromSet, DIR_CONFIG_DEFAULT, defaults[i].getFileName(), SET_EXTENSION) ||
            !setPath(toSet, DIR_CONFIG, name, SET_EXTENSION) ||
            !setPath(fromArchive, DIR_CONFIG_DEFAULT, defaults[i].getFileName(), ARCHIVE_EXTENSION) ||
            !setPath(toArchive, DIR_CONFIG, name, ARCHIVE_EXTENSION) ||
            BSS::HAL::PathMapC::copyFile(fromSet, toSet, true) != CPI::RC_OK) {
            continue;
        }
        // A set whose archive could not follow is not restored: without it
        // the set would come up with the application's settings lost.
        if (fileExists(fromArchive) && BSS::HAL::PathMapC::copyFile(fromArchive, toArchive, true) != CPI::RC_OK) {
            (void)BSS::HAL::PathMapC::removeFile(toSet); // failing that, it stays listed without its archive
        }
    }
    // The list still shows the state before the restore, and getConfigSetList appends, so it has
    // to be emptied first.
    list.clear();
    getConfigSetList(DEVICE_RAM_DISK, false, list);
    if (replaceByKind(list, InfoConfigC::SET_USER_DEFAULT, info)) {
        return true;
    }
    // Reached when no set of another kind gave way to a restored one of the active name. If the
    // active set was itself a user default, its restored copy has the same name under a new number
    // and is found by that name.
    return activeGone && fallBackToActive(info);
}

} // namespace CCF::USR
