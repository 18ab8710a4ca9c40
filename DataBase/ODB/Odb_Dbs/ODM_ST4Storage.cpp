/*
 * Connects one storage to a work directory and manages the job databases in it by turning requests
 * into calls of the ST4_* record interface. The usual path through a method is: take the storage
 * mutex, check name and connection, make this storage's directory the process-wide work directory,
 * call the record layer, and throw a DbErrorC for a failing return code. The registry of storages
 * decides whether a database is free, shared or refused, and so whether an open or a close reaches
 * the record files at all. A storage must be connected before it opens a database, and must close
 * that one before it opens another.
 */
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4GPSMeasDataContainer.h"
#include "ODB/Odb_Dbs/ODM_ST4JobMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageRegistry.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_DatabaseInfo.h"
#include "ODB/Odb_Ool/ODM_FileInfo.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODM_Position.h"
#include "os/FixedText.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <set>

namespace ODM {

namespace {

constexpr const char* kST4StorageSource = "DataBase/ODB/Odb_Dbs/ODM_ST4Storage";

// Storages alive in the process, and every name createUniqueName produced;
// both guarded by the storage mutex.
std::int16_t s_instanceCount = 0;
// The set is built on first use and nothing here takes a name out again, so it grows by one entry
// for each name handed out. Callers must hold the storage mutex.
std::set<std::string>& producedNames()
{
    static std::set<std::string> names;
    return names;
}

// Being [[noreturn]], it may end a switch case without a break, as copyCodelist does. The line is
// passed in so that the error names the place of the check and not this helper.
[[noreturn]] void failStorage(unsigned long code, const std::string& message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kST4StorageSource, line);
}

// For failures reported by the record layer: getRet picks the error kind from the return code, and
// defaultCode serves the codes without a kind of their own. Call it only with a failing result,
// since it must not return.
[[noreturn]] void failedCall(short result, const char* call, unsigned long defaultCode, unsigned long line)
{
    getRet(result, call, defaultCode, kST4StorageSource, line);
}

// Constructing a std::string from a null pointer is undefined, so messages that quote a caller's
// argument go through here; null is shown as an empty name.
std::string text(const char* value)
{
    return value != nullptr ? value : "";
}

// Ignores case, so "global_trafo_set" is the set too. strcasecmp does not accept null; the callers
// have run checkDatabaseName before they ask.
bool isGlobalTrafoSet(const char* name)
{
    return strcasecmp(name, ST4StorageC::c_globalTrafoSetName) == 0;
}

// A zeroed project record naming the database; a name too long for the
// record is cut past the record layer's limit, so it names no project.
ST4_PROJECT projectRecord(const char* name)
{
    ST4_PROJECT project{};
    OS::copyText(project.szFileName, name);
    return project;
}

// The repeat mark of the n-th repeat of a name: "" for none, then a to z,
// aa to az, ba... so that it stays letters however often a name repeats.
std::string repeatMark(unsigned long repeat)
{
    std::string mark;
    // Counts in base 26 without a zero digit, hence the "- 1" in both places. Repeat 26 gives "z"
    // and ends, since 25 / 26 is 0; repeat 27 gives 'a' with 26 / 26 = 1 left, which puts another
    // 'a' in front: "aa".
    for (; repeat > 0; repeat = (repeat - 1) / 26) {
        mark.insert(mark.begin(), char('a' + (repeat - 1) % 26));
    }
    return mark;
}

// Base, "_" (unless the base is empty), time text and mark; the base is cut
// so that the whole fits.
std::string uniqueName(const std::string& base, const std::string& time, const std::string& mark)
{
    // With 64 characters in all, 11 for the time text and 2 held back, a base keeps at most 51.
    // This holds without a mark too, so the first repeats do not change how the base is cut.
    constexpr std::size_t kLongestBase = ST4StorageC::c_uniqueNameChars - 11 - 2;
    const std::size_t separator = base.empty() ? 0 : 1;
    // What is really left for the base: 64 - 11 - 0 - 1 = 52 without a mark, where the limit of 51
    // wins, and 64 - 11 - 2 - 1 = 50 with the mark "aa", which again fills exactly 64. The
    // subtraction is unsigned, so time and mark must stay well below 64 characters together.
    const std::size_t room = ST4StorageC::c_uniqueNameChars - time.size() - mark.size() - separator;
    return base.substr(0, std::min(room, kLongestBase)) + (base.empty() ? "" : "_") + time + mark;
}

}  // namespace

ST4StorageC::ST4StorageC() : m_cache(std::make_unique<ST4StorageCacheC>())
{
    // Under the storage mutex: every call into the record layer is, and
    // storages of several threads must count themselves one after another.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // The lock is taken before the count changes: if the mutex cannot be had, the constructor
    // throws with the count untouched, which is right because no destructor will run for this
    // storage.
    if (s_instanceCount++ == 0) {
        // Mode 0 is the only mode; a layer already initialised answers 0.
        (void)ST4_Init(ST4_INIT_DEFAULT);
    }
}

// Each stage has its own try block, so one that fails does not keep the later ones from running,
// and no DbErrorC leaves the destructor, which would end the process. The order matters: the
// transaction needs the open database, and the database needs the connection.
ST4StorageC::~ST4StorageC()
{
    try {
        if (m_transactionActive) {
            abortTransaction();
        }
    } catch (const DbErrorC&) {
    }
    try {
        if (m_accessStatus != AS_Not_Open) {
            closeDatabase();
        }
    } catch (const DbErrorC&) {
    }
    try {
        if (m_connected) {
            disconnect();
        }
    } catch (const DbErrorC&) {
    }
    // An entry a failed close left behind must not outlive the storage.
    if (m_accessStatus != AS_Not_Open) {
        try {
            (void)ST4StorageRegistryC::getInstance()->removeStorage(this);  // gone already is as good
        } catch (const DbErrorC&) {
        }
    }
    try {
        dropClassMappers();
    } catch (const DbErrorC&) {
        // dropClassMappers takes the storage mutex and may fail to get it; the mappers are then
        // destroyed without it, here rather than later with the other members.
        m_classMappers = {};
    }
    try {
        ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
        // Freeing cached blobs is a record call: under the mutex like every
        // other, and while the project handles are still known.
        m_cache->clear();
        // Pairs with the constructor's count: only the step from 1 to 0 lets the record layer's
        // task go, so storages still alive on other threads keep theirs.
        if (--s_instanceCount == 0) {
            // Closes what the task still holds; nothing is left to report to.
            (void)ST4_UnregisterTask();
        }
    } catch (const DbErrorC&) {
        --s_instanceCount;  // the mutex was not had: counted all the same, the task is let go at exit
    }
}

std::int16_t ST4StorageC::getInstanceCount()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return s_instanceCount;
}

// ----- names and keys -----

std::string ST4StorageC::replaceCharacter(std::string value, char character)
{
    for (char& c : value) {
        if (c == character) {
            c = ',';
        }
    }
    return value;
}

// For the address "/data/work/" and the name "Job" the address part becomes ",DATA,WORK" and the
// key starts "Job@,DATA,WORK(". The name keeps its case here. The key depends on m_address, so the
// same name gives different keys in different work directories.
std::string ST4StorageC::makeDatabaseKey(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const std::string keyName = replaceCharacter(replaceCharacter(text(name), '/'), '\\');
    std::string address = replaceCharacter(replaceCharacter(m_address, '/'), '\\');
    for (char& c : address) {
        // toupper is undefined for negative values other than EOF, and a plain char may be
        // negative for bytes above 127, hence the detour through unsigned char.
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!address.empty() && address.back() == ',') {
        address.pop_back();
    }
    return keyName + "@" + address + "(" + DbConnectionC::c_szST4STORAGE_FACTORY_NAME + ")";
}

std::string ST4StorageC::getDatabaseKey()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // closeDatabase leaves m_databaseKey filled, so a stale key is dropped here, on the next
    // request. The empty answer is what isOpenInAnyStorage takes for "not open".
    if (m_accessStatus == AS_Not_Open) {
        m_databaseKey.clear();
    }
    return m_databaseKey;
}

bool ST4StorageC::isValidAddress(const char* address)
{
    if (address == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(address);
    // "/" alone is refused and "/a" is the shortest address accepted. The upper limit of 239
    // characters leaves room in the 256-byte buffers that connect and activateWorkDB read the
    // directory back into.
    return length >= 2 && length < 240 && address[0] == '/';
}

bool ST4StorageC::isValidDatabaseName(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    // Lengths 1 to 96 pass. The separators are refused because the name is used as a file name in
    // the work directory and must not lead out of it.
    return length > 0 && length < 97 && std::strpbrk(name, "/\\") == nullptr;
}

void ST4StorageC::checkDatabaseName(const char* name, unsigned long line) const
{
    if (!isValidDatabaseName(name)) {
        failStorage(20042, "parameter:\nDB-Name        = '" + text(name) + "'\n", line);
    }
}

void ST4StorageC::checkConnected(const std::string& message, unsigned long line) const
{
    if (!m_connected) {
        failStorage(20038, message, line);
    }
}

// Asks the registry whether an exclusive open would be refused; a refusal means that the database
// is held open. This storage's own open has to count as well, as getOpenDatabaseSize relies on it.
// An empty key answers false without asking.
bool ST4StorageC::isOpenInAnyStorage(const std::string& databaseKey)
{
    return !databaseKey.empty() &&
           ST4StorageRegistryC::getInstance()->checkOpen(this, databaseKey, AS_Exclusive) ==
               ST4StorageRegistryC::OC_Refused;
}

// ----- connection -----

void ST4StorageC::activateWorkDB()
{
    // The record layer has one work directory for the whole process, and another storage may have
    // moved it since this one's last call. It takes no lock itself: the storage mutex must be held
    // from here until the record call that depends on the directory, or the directory could change
    // in between.
    if (!m_connected) {
        return;
    }
    char current[256] = {};
    short result = ST4_GetWorkDB(current);
    // Sets the directory only when it differs. The comparison works on plain text because connect
    // stored the address as the record layer spelled it when read back.
    if (result == ST4_OK && m_address != current) {
        result = ST4_SetWorkDB(m_address.c_str());
    }
    if (result != ST4_OK) {
        failedCall(result, "call to ST4_GetWorkDB() or to ST4_SetWorkDB() fails.\n", 20037, __LINE__);
    }
}

void ST4StorageC::connect(const char* address)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (!isValidAddress(address)) {
        failStorage(20036, "parameter:\nAddress        = '" + text(address) + "'\n", __LINE__);
    }
    if (m_connected) {
        failStorage(20035, "Already connected to " + text(address) + "\n", __LINE__);
    }
    std::string copy = address;
    // "/data/work//" becomes "/data/work". The loop stops at one character, so the record layer is
    // never handed an empty directory.
    while (copy.size() >= 2 && (copy.back() == '/' || copy.back() == '\\')) {
        copy.pop_back();
    }
    char readBack[256] = {};
    short result = ST4_SetWorkDB(copy.c_str());
    if (result == ST4_OK) {
        result = ST4_GetWorkDB(readBack);
    }
    if (result != ST4_OK) {
        failedCall(result, "ST4_SetWorkDB()", 20037, __LINE__);
    }
    // The members change only after both record calls have succeeded, so a failed connect leaves
    // the storage unconnected and free to try again. The text read back is kept, not the caller's,
    // for the comparison in activateWorkDB.
    m_address = readBack;
    m_connected = true;
}

// Closes an open database first and goes on even when that fails. On a storage that is not
// connected it does nothing more, so calling it twice does no harm.
void ST4StorageC::disconnect()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (m_accessStatus != AS_Not_Open) {
        try {
            closeDatabase();
        } catch (const DbErrorC&) {
        }
    }
    if (m_connected) {
        m_address.clear();
        m_databaseName.clear();
        m_databaseKey.clear();
        m_connected = false;
    }
}

// name is both input and output: it brings the base and receives the result, so the buffer must
// hold c_uniqueNameChars + 1 = 65 characters however short the base is. A connection is required.
void ST4StorageC::createUniqueName(char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (name == nullptr) {
        failStorage(20003, "parameter:\nName        = NULL\n", __LINE__);
    }
    checkConnected("", __LINE__);
    activateWorkDB();
    std::tm now{};
    (void)getCurrentTimeAsMjd(&now);
    char time[16] = {};
    // Month and day, an underscore, then the time: 14 March, 09:26:53 gives "0314_092653". These
    // are the 11 characters uniqueName reckons with; a longer format would need a new limit there.
    std::strftime(time, sizeof time, "%m%d_%H%M%S", &now);
    const std::string base = name;
    // A name this process produced before takes the next mark, whichever
    // name was produced last, so that no name is handed out twice.
    std::string result;
    // insert answers false for a name already in the set, and the next mark is tried. Two
    // different bases can meet here as well, when they share their first 51 characters and fall in
    // the same second.
    for (unsigned long repeat = 0;; ++repeat) {
        result = uniqueName(base, time, repeatMark(repeat));
        if (producedNames().insert(result).second) {
            break;
        }
    }
    OS::copyText(name, c_uniqueNameChars + 1, result.c_str());
}

void ST4StorageC::copyCodelist(const char* targetName, const char* targetDirectory, const char* sourceName,
                               const char* sourceDirectory)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("", __LINE__);
    checkDatabaseName(targetName, __LINE__);
    checkDatabaseName(sourceName, __LINE__);
    activateWorkDB();
    const short result = ST4_CopyCodelist(targetName, targetDirectory, sourceName, sourceDirectory);
    if (result == ST4_OK) {
        return;
    }
    const char* message = "ST4_CopyCodelist() failed!\n";
    // Codes with a fixed error kind are sorted out here, the rest go to failedCall. The cases need
    // no break because failStorage does not return; a case added with an ordinary statement would
    // need one.
    switch (result) {
    case ST4_ERR_ALREADY_OPEN:
        failStorage(20040, message, __LINE__);
    case ST4_ERR_NO_DATA:
        failStorage(30001, message, __LINE__);
    case ST4_ERR_FORMAT:
        failStorage(20044, message, __LINE__);
    case 3357:
        failStorage(30015, message, __LINE__);
    case ST4_ERR_MEANING:
        failStorage(30024, message, __LINE__);
    default:
        failedCall(result, message, 30000, __LINE__);
    }
}

// ----- databases -----

void ST4StorageC::createDatabase(const char* name)
{
    // The name is checked before the connection, so a bad name is reported as 20042 even by a
    // storage that is not connected. The new project is only created, not opened: neither the
    // registry nor this storage's open state changes.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot create database '" + text(name) + "'\n", __LINE__);
    activateWorkDB();
    ST4_PROJECT project = projectRecord(name);
    project.dCreationTime = getCurrentTimeAsMjd(nullptr);
    // The job header reads these as the limits and rectangles of a new job.
    project.fAvgLimitPos = project.fAvgLimitHgt = JobC::c_defaultAveragingLimit;
    for (float* limit : {&project.fAbsDiffLimitEasting, &project.fAbsDiffLimitNorthing, &project.fAbsDiffLimitHeight,
                         &project.fAbsDiffLimitCartesianX, &project.fAbsDiffLimitCartesianY,
                         &project.fAbsDiffLimitCartesianZ}) {
        *limit = JobC::c_defaultAbsDiffLimit;
    }
    // A default-constructed rectangle is written into all three blocks, so the new project starts
    // with RectangleC's own initial state instead of the zeros of the record.
    const RectangleC initialRectangle;
    ST4JobMapperC::rectangleToBlock(initialRectangle, project.stRectWGS84);
    ST4JobMapperC::rectangleToBlock(initialRectangle, project.stRectLocal);
    ST4JobMapperC::rectangleToBlock(initialRectangle, project.stRectLocal2);
    const short result = ST4_Create(project);
    if (result != ST4_OK) {
        failedCall(result, "ST4_Create( Project )", 30020, __LINE__);
    }
}

void ST4StorageC::removeDatabase(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot remove database '" + text(name) + "'\n", __LINE__);
    // A database open in any storage is refused before the record layer is touched, since its
    // files are in use through a shared handle.
    if (isOpenInAnyStorage(makeDatabaseKey(name))) {
        failStorage(30016, "Cannot remove open database '" + text(name) + "'\n", __LINE__);
    }
    activateWorkDB();
    if (isGlobalTrafoSet(name)) {
        // The transformation set is the work directory's own file with project handle 0, not an
        // entry in the project list, so it is removed by that number and no project record is
        // looked up.
        const short result = ST4_Remove(short(0));
        if (result != ST4_OK) {
            failedCall(result, "ST4_Remove( 0 )", 30021, __LINE__);
        }
        return;
    }
    ST4_PROJECT project = projectRecord(name);
    // The find only completes the record; the remove says whether it is there.
    (void)ST4_Find(project, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0);
    const short result = ST4_Remove(project, 0);
    if (result != ST4_OK) {
        failedCall(result, "ST4_Remove( Project )", 30021, __LINE__);
    }
}

bool ST4StorageC::checkDatabase(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot check database'" + text(name) + "'\n", __LINE__);
    // Tells whether the database is open in some storage, not whether it exists: a name that no
    // storage has open answers false, whether or not there is such a project.
    return isOpenInAnyStorage(makeDatabaseKey(name));
}

void ST4StorageC::forgetOpenDatabase()
{
    // Undoes what openDatabase enters before it knows the outcome. The handle goes back to -1 and
    // not to 0, because 0 is the valid handle of the transformation set.
    m_databaseName.clear();
    m_databaseKey.clear();
    m_projectHandle = -1;
}

void ST4StorageC::openDatabase(const char* name, AccessStatusEnumT access, const DatabaseRefC& database)
{
    // Enters name and key first, asks the registry, gets a handle, and only then registers the
    // open and sets the access status. The refusal and failure branches after the registry's
    // answer call forgetOpenDatabase before they throw, so the storage can be used for another
    // open.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot open database '" + text(name) + "'\n", __LINE__);
    if (m_accessStatus != AS_Not_Open) {
        failStorage(20040, "Cannot open database '" + text(name) + "'\n", __LINE__);
    }
    if (access == AS_Not_Open) {
        failStorage(20043, "parameter:\nAccessStatus        = 'AS_Not_Open'\n", __LINE__);
    }
    activateWorkDB();
    m_databaseName = name;
    m_databaseKey = makeDatabaseKey(name);
    ST4_PROJECT project = projectRecord(name);
    const bool globalTrafoSet = isGlobalTrafoSet(name);
    ST4StorageRegistryC* registry = ST4StorageRegistryC::getInstance();
    short result = ST4_OK;
    switch (registry->checkOpen(this, m_databaseKey, access)) {
    case ST4StorageRegistryC::OC_Free:
        // Handle 0 stands for the transformation set without any open call, so result stays ST4_OK
        // and the storage only has to be registered.
        if (globalTrafoSet) {
            m_projectHandle = 0;
        } else {
            result = ST4_Find(project, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0);
            if (result == ST4_OK) {
                // The record layer is always asked for an exclusive open, whatever access the
                // caller wants. Sharing takes place above it: a second storage gets OC_Shared from
                // the registry and uses the same handle.
                result = ST4_Open(project, m_projectHandle, ST4_OPEN_EXCLUSIVE);
            }
        }
        break;
    case ST4StorageRegistryC::OC_Shared:
        // The record files stay those of the first opener.
        m_projectHandle = registry->getHandle(m_databaseKey);
        if (!globalTrafoSet) {
            // The project is open already; the find is still needed because it fills in
            // usProjectNum, from which m_jobUniqueId is set below.
            result = ST4_Find(project, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0);
        }
        break;
    case ST4StorageRegistryC::OC_Refused:
        forgetOpenDatabase();
        failStorage(30016, "The database'" + text(name) + "' was already opened by an other task.\n", __LINE__);
    }
    // Covers both the find and the open: a database that is not there is always reported as 30015,
    // while other failures take their kind from the return code.
    if (result == ST4_ERR_NOT_FOUND) {
        forgetOpenDatabase();
        failStorage(30015, "ST4_Open( Project )", __LINE__);
    }
    if (result != ST4_OK) {
        forgetOpenDatabase();
        failedCall(result, "ST4_Open( Project )", 30018, __LINE__);
    }
    registry->registerOpen(this, m_databaseKey, access, m_projectHandle);
    m_jobUniqueId = globalTrafoSet ? 0 : project.usProjectNum;
    m_accessStatus = access;
    m_database = database;
    try {
        setParameter("SecurityLevel", u"MEDIUM");
    } catch (const DbErrorC&) {
        // The project keeps the level it was opened at (the record layer
        // opens at the safest).
    }
}

void ST4StorageC::closeDatabase()
{
    // Aborts a running transaction, empties the cache and drops the mappers while the handle is
    // still good, then closes the record files if no other storage uses them. With no database
    // open it only clears this state. A failing close ends in one of two ways: the project is
    // still open and stays registered, or it is closed and the error is thrown after the state has
    // been reset.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    m_jobUniqueId = 0;
    if (m_transactionActive) {
        try {
            abortTransaction();
        } catch (const DbErrorC&) {
        }
    }
    // Entries are images of this job, their blobs read through its handle:
    // kept, they would stand for objects of the next job opened here, and
    // their blobs could no longer be freed once the handle is closed.
    m_cache->clear();
    dropClassMappers();
    short closed = ST4_OK;
    if (m_accessStatus != AS_Not_Open) {
        ST4StorageRegistryC* registry = ST4StorageRegistryC::getInstance();
        // The handle is shared by the storages that have this database open, so only the last one
        // may close it; the others just leave the registry.
        if (!registry->isOpenElsewhere(this)) {
            // Handle 0 means the transformation set of whichever directory is current, so the
            // right directory must be active before it is closed.
            if (m_projectHandle == 0) {
                activateWorkDB();
            }
            closed = ST4_Close(m_projectHandle);
            double lastUpdate = 0;
            // A failing close does not say whether the project is still open, so the handle is
            // tried: if it still answers a query, nothing was closed, and the throw leaves
            // registry entry, name and status in place for another attempt.
            if (closed != ST4_OK && ST4_GetPrjUpdate(m_projectHandle, &lastUpdate) == ST4_OK) {
                // Still open, and still entered as open.
                failedCall(closed, "ST4_Close()", 30019, __LINE__);
            }
        }
        // A storage the registry no longer knows (its registry was cleaned
        // up meanwhile) has closed all the same.
        (void)registry->removeStorage(this);
    }
    m_databaseName.clear();
    // Reset before the error below is thrown, so a caller that catches it finds a closed storage
    // and can open the next database.
    m_accessStatus = AS_Not_Open;
    m_projectHandle = -1;
    m_database.release();
    if (closed != ST4_OK) {
        // Closed all the same: the answer tells what the job could not store
        // (its last change's stamp on write-protected media, 3363: 30026), or
        // that a record-layer transaction could not commit and was taken back
        // (3370: 30025); any other code keeps the close's own kind.
        failedCall(closed, "ST4_Close()", closed == ST4_ERR_ACCESS_DENIED ? 30026 : 30019, __LINE__);
    }
}

// ----- sizes and files -----

unsigned long ST4StorageC::getOpenDatabaseSize()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("Cannot get size of database '" + m_databaseName + "'\n", __LINE__);
    activateWorkDB();
    // With nothing open getDatabaseKey answers an empty key, which counts as not open, so a
    // missing database ends in 20039 before the handle -1 can reach the record layer.
    if (!isOpenInAnyStorage(getDatabaseKey())) {
        failStorage(20039, "Cannot get size of a closed database using this function.\n", __LINE__);
    }
    unsigned long size = 0;
    const short result = ST4_GetSizeOfOpenProject(m_projectHandle, size, 0);
    if (result != ST4_OK) {
        failedCall(result, "ST4_GetSizeOfOpenProject()", 20045, __LINE__);
    }
    return size;
}

unsigned long ST4StorageC::getDatabaseSize(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot get size of database '" + text(name) + "'\n", __LINE__);
    activateWorkDB();
    // The database may be open in another storage: the registry supplies that storage's handle,
    // and -1 means that none has it open. The test is for -1 only, as 0 is the transformation
    // set's handle.
    const short handle = ST4StorageRegistryC::getInstance()->getHandle(makeDatabaseKey(name));
    if (handle == -1) {
        failStorage(20039, "Cannot get size of a closed database using this function.\n", __LINE__);
    }
    unsigned long size = 0;
    const short result = ST4_GetSizeOfOpenProject(handle, size, 0);
    if (result != ST4_OK) {
        failedCall(result, "ST4_GetSizeOfOpenProject()", 20045, __LINE__);
    }
    return size;
}

ST4_PROJECT ST4StorageC::closedProjectToMeasure(const char* name)
{
    // Counterpart of getDatabaseSize, which insists on an open database: this one refuses an open
    // one. It takes no lock, so the caller must hold the storage mutex through the check and the
    // size call, or the database could be opened in between. The record returned holds only the
    // file name.
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot get size of database '" + text(name) + "'\n", __LINE__);
    activateWorkDB();
    if (isOpenInAnyStorage(makeDatabaseKey(name))) {
        failStorage(30016,
             "Cannot get size of database while database is open using this function.\ndatabase'" + text(name),
             __LINE__);
    }
    return projectRecord(name);
}

unsigned long ST4StorageC::getProjectSize(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    ST4_PROJECT project = closedProjectToMeasure(name);
    unsigned long size = 0;
    const short result = ST4_GetSizeOfProject(project, size, 0);
    if (result != ST4_OK) {
        failedCall(result, "ST4_GetSizeOfProject()", 20045, __LINE__);
    }
    return size;
}

unsigned long ST4StorageC::getCodelistSize(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    ST4_PROJECT project = closedProjectToMeasure(name);
    unsigned long size = 0;
    const short result = ST4_GetSizeOfCodelist(project, size);
    if (result == ST4_ERR_INVALID_DATA) {
        return 0;  // a project without a code list
    }
    if (result != ST4_OK) {
        failedCall(result, "ST4_GetSizeOfCodelist()", 20045, __LINE__);
    }
    return size;
}

unsigned long ST4StorageC::getTrafoSetSize(const d_Ref_AnyC& transformationSet)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("", __LINE__);
    activateWorkDB();
    const bool wholeSet = transformationSet.is_null();
    // A null reference asks for the whole set, with key 0 and the flag 1; otherwise the object's
    // unique id picks a single transformation set and the flag is 0.
    const unsigned long key = wholeSet ? 0 : transformationSet.get_object_id().get_unique_id();
    if (!isOpenInAnyStorage(getDatabaseKey())) {
        failStorage(20039, "", __LINE__);
    }
    unsigned long size = 0;
    const short result = ST4_GetSizeOfTrafoSet(m_projectHandle, size, wholeSet ? 1 : 0, key);
    if (result == ST4_ERR_NO_DATA) {
        failStorage(20013, "", __LINE__);
    }
    if (result == ST4_ERR_INVALID_DATA) {
        failStorage(30000, "", __LINE__);
    }
    if (result != ST4_OK) {
        failedCall(result, "ST4_GetSizeOfTrafoSet()", 30000, __LINE__);
    }
    return size;
}

// Steps through the files one call at a time: next = false starts, next = true goes on. No
// position is kept in this class, it lies with the record layer. info is cleared before the open
// check, so it is empty when the answer is false.
bool ST4StorageC::getDatabaseFiles(const char* name, FileInfoC& info, bool next)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkDatabaseName(name, __LINE__);
    checkConnected("Cannot get file of database '" + text(name) + "'\n", __LINE__);
    activateWorkDB();
    info.clear();
    ST4_FILEINFO file{};
    if (isOpenInAnyStorage(makeDatabaseKey(name))) {
        failStorage(30016,
             "Cannot get file of a database while database is open - \ndatabase'" + text(name) +
                 "' was already opened by an other task.\n",
             __LINE__);
    }
    const short result =
        next ? ST4_GetNextFileOfProject(name, file, 0) : ST4_GetFirstFileOfProject(name, file, 0);
    // Any other result ends the list, a failure as well as the plain end; the caller cannot tell
    // them apart.
    if (result != ST4_OK) {
        return false;
    }
    info.setFile(1, file.szName);
    return true;
}

bool ST4StorageC::getOtherDatabaseFiles(const char* /*name*/, FileInfoC& /*info*/, bool /*next*/)
{
    return false;  // the record layer keeps no files beyond the database's own
}

// ----- the list of databases -----

void ST4StorageC::fillDatabaseInfo(const ST4_PROJECT& project, DatabaseInfoC& info)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    info.setDatabaseName(nullptr);
    info.setJobName(nullptr);
    info.setCreator(nullptr);
    info.setDescription(nullptr);
    info.setDatabaseName(project.szFileName);
    info.setJobName(getUtf8Field<255>(project.szName, sizeof project.szName, kST4StorageSource, __LINE__).wcstr());
    info.setCreator(getUtf8Field<255>(project.szCreator, sizeof project.szCreator, kST4StorageSource, __LINE__).wcstr());
    info.setDescription(getUtf8Field<255>(project.szComment, sizeof project.szComment, kST4StorageSource, __LINE__).wcstr());
    info.setCreationTime(project.dCreationTime);
    info.setKind(std::int32_t(project.usKind));
    info.setSubKind(std::int32_t(project.usSubKind));
    const std::string key = makeDatabaseKey(project.szFileName);
    {
        // Taken while the storage mutex is already held. Code that needs both must keep this
        // order, since two threads taking them in opposite orders could block each other.
        ObjectLayerLockC registryLock(NamedMutexC::getST4StorageRegistryMutex());
        info.setMaxAccessStatus(ST4StorageRegistryC::getInstance()->getOpenState(key));
    }
    info.setVersionFailureFlag(project.usFormatMismatch != 0);
    info.setSemanticFailureFlag(project.usMeaningMismatch != 0);
}

bool ST4StorageC::getFirstDatabaseInfo(DatabaseInfoC& info)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("Cannot get database info from storage.\n", __LINE__);
    ST4_PROJECT project{};
    activateWorkDB();
    const short result = ST4_Read(project, ST4_SEQ_FIRST, 0);
    if (result == ST4_ERR_NO_DATA || result == ST4_ERR_NOT_FOUND) {
        return false;
    }
    if (result != ST4_OK) {
        failedCall(result, "ST4_Read( Prj, FIRST )", 30022, __LINE__);
    }
    fillDatabaseInfo(project, info);
    // Lets getNextDatabaseInfo go on from here. It is set after the info has been filled, so an
    // error while filling does not start an enumeration.
    m_infoEnumerationActive = true;
    return true;
}

bool ST4StorageC::getNextDatabaseInfo(DatabaseInfoC& info)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // A next without a successful first, or after the end of the list was reported, is refused
    // with 20011.
    if (!m_infoEnumerationActive) {
        failStorage(20011, "", __LINE__);
    }
    checkConnected("Cannot get database info from storage.\n", __LINE__);
    // Cleared before the read and set again only after an entry has been delivered, so the end of
    // the list and every failure on the way close the enumeration without code of their own.
    m_infoEnumerationActive = false;
    activateWorkDB();
    ST4_PROJECT project{};
    const short result = ST4_Read(project, ST4_SEQ_NEXT, 0);
    if (result == ST4_ERR_NO_DATA || result == ST4_ERR_NOT_FOUND) {
        return false;
    }
    if (result != ST4_OK) {
        failedCall(result, "ST4_Read( Project, ST4_NEXT )", 30022, __LINE__);
    }
    fillDatabaseInfo(project, info);
    m_infoEnumerationActive = true;
    return true;
}

void ST4StorageC::refreshDatabaseList(bool rebuild)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (const short result = ST4_ForceProjectListRefresh(rebuild); result != ST4_OK) {
        failedCall(result, "ST4_ForceProjectListRefresh()", 30022, __LINE__);
    }
}

// ----- compaction and flushing -----

void ST4StorageC::compactDatabase(const DatabaseInfoC& info, const char* targetDirectory)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("", __LINE__);
    if (!isValidDatabaseName(info.getDatabaseName())) {
        failStorage(20042, "", __LINE__);
    }
    // The whole storage must have no database open, not just the one to be compacted.
    if (m_accessStatus != AS_Not_Open) {
        failStorage(20040, "", __LINE__);
    }
    activateWorkDB();
    // Only a code-list database (kind 1) has a file to compact: its code list.
    if (info.getKind() != 1) {
        failStorage(20042, "", __LINE__);
    }
    std::string reason;
    const short result = ST4CompactWithReason(ST4_DBTYPE_CODELISTFILE, info.getDatabaseName(), targetDirectory, reason);
    if (result == ST4_ERR_NOT_INITIALISED) {
        failStorage(20042, "", __LINE__);
    }
    if (result != ST4_OK) {
        failStorage(30020, reason, __LINE__);
    }
}

// Like compactDatabase it needs a connected storage without an open database, but the target is
// fixed and every failure becomes 30020 with the reason text the compaction supplied.
void ST4StorageC::compactGlobalTrafoSet(const char* targetDirectory)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("", __LINE__);
    if (m_accessStatus != AS_Not_Open) {
        failStorage(20040, "", __LINE__);
    }
    activateWorkDB();
    std::string reason;
    if (ST4CompactWithReason(ST4_DBTYPE_GLOBALTRFSET, c_globalTrafoSetName, targetDirectory, reason) != ST4_OK) {
        failStorage(30020, reason, __LINE__);
    }
}

void ST4StorageC::closeAllProjectFiles()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkConnected("", __LINE__);
    activateWorkDB();
    // Works on the files behind the current handle only: access status and registry entry stay, so
    // for this storage the database is still open afterwards.
    const short result = ST4_CloseAllPrjFiles(m_projectHandle);
    if (result != ST4_OK) {
        failedCall(result, "ST4_CloseAllPrjFiles(short) did not return ST4_OK!", 30000, __LINE__);
    }
}

void ST4StorageC::getStorageVersion(unsigned long& version)
{
    // A constant, so neither the lock nor a connection is needed.
    version = c_storageVersion;
}

// ----- state -----

const char* ST4StorageC::getAddress()
{
    // The pointer leads into m_address and is good only until the next connect, disconnect or
    // destruction; copy the text to keep it longer. Null means that there is no address.
    return m_address.empty() ? nullptr : m_address.c_str();
}

// The pointer leads into m_databaseName, which openDatabase and closeDatabase change, so it must
// not be kept across either of them.
const char* ST4StorageC::getDatabaseName()
{
    return m_databaseName.empty() ? nullptr : m_databaseName.c_str();
}

GPSMeasDataContainerC* ST4StorageC::createGPSMeasDataContainer(const SDI::GPSMeasDataImplC* data)
{
    // The container is handed out as a raw pointer and this method keeps none of its own, so the
    // receiver has to see to its release.
    return new ST4GPSMeasDataContainerC(m_database, nullptr, data);
}

void ST4StorageC::addPendingAbstractPoint(d_ObjectC* point)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // Null is not entered, so a null from takePendingAbstractPoint can only mean an empty list.
    // The list holds plain pointers and deletes nothing: a point must stay alive until it is taken
    // or removed. Duplicates are not checked for.
    if (point != nullptr) {
        m_pendingAbstractPoints.push_back(point);
    }
}

bool ST4StorageC::removePendingAbstractPoint(d_ObjectC* point)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const auto found = std::find(m_pendingAbstractPoints.begin(), m_pendingAbstractPoints.end(), point);
    if (point == nullptr || found == m_pendingAbstractPoints.end()) {
        return false;
    }
    // Only the first entry goes; a point added twice is still pending once.
    m_pendingAbstractPoints.erase(found);
    return true;
}

d_ObjectC* ST4StorageC::takePendingAbstractPoint()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (m_pendingAbstractPoints.empty()) {
        return nullptr;
    }
    // Oldest first: points come off the list in the order in which they were added, and the entry
    // is gone before the caller deals with the point.
    d_ObjectC* first = m_pendingAbstractPoints.front();
    m_pendingAbstractPoints.pop_front();
    return first;
}

void ST4StorageC::dropClassMappers()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // Assigning an empty array destroys each mapper held by a unique_ptr, so mapper pointers
    // obtained earlier must not be used after this.
    m_classMappers = {};
}

}  // namespace ODM
