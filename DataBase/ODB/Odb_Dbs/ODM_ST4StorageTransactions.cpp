// The storage transaction of a task, primary keys, the "SecurityLevel"
// parameter, the job object's lookup and the class mappers.
//
// A storage transaction is the storage's state (owner task, the storage
// mutex held from begin to commit or abort, reserved keys, an empty cache
// and pending list), the units of work the transaction writes through it and
// the record layer's transaction of the job (ST4_OnStartTransaction): its
// checkpoint and commit hand the job's changes to the operating system all
// at once (the record layer's write-back), which is what makes a returned
// commit survive the death of the process, and one cut short leave none.
// Each unit of work ends with such a checkpoint (commitUnitOfWork), so a
// transaction that writes several units is all-or-nothing unit by unit.
// A unit's checkpoint is its commit point: the storage's checkpoint and
// commit that follow it ask the record layer for nothing more that could
// fail after it (an empty checkpoint of a shared file still writes), so a
// unit is never reported failed while its records are there, nor taken
// back by a discard after it committed.
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4ControlPointPairIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4EllipsoidIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FreeCodeIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4GeoidModelIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4GpsReferenceStationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4InstrumentInfoIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4JobAttachmentIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4PointCoordIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4PointResultIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4ProjectionIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaCalibrationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaCorrectionIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationEquationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationingIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4TESSELModelIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationSetIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4VectorIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ODM {

namespace {

constexpr const char* kST4StorageTransactionsSource = "DataBase/ODB/Odb_Dbs/ODM_ST4Storage";
constexpr const char* kSecurityLevel = "SecurityLevel";

[[noreturn]] void failTransaction(unsigned long code, const std::string& message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kST4StorageTransactionsSource, line);
}

// A number as the messages write it: decimal and one blank.
std::string number(long long value)
{
    return std::to_string(value) + " ";
}

std::string transactionText(const char* value)
{
    return value != nullptr ? value : "";
}

// The order in which units of work write classes (ascending) and remove
// them (descending), by domain class id: what others refer to comes first.
constexpr std::array<std::int32_t, DCI_Last + 1> kClassRanks = {
    10000,  // no class
    600,    // AbstractPoint
    700,    // TechnicalPoint
    500,    // Application
    100,    // Job
    1100,   // PointResult
    850,    // Vector
    900,    // RexaMeasurement
    200,    // InstrumentInfo
    800,    // RexaInstrumentSetup
    300,    // RexaCalibration
    400,    // RexaCorrection
    45,     // Ellipsoid
    50,     // GeoidModel
    55,     // TESSELModel
    75,     // ControlPointPair
    65,     // Transformation
    70,     // TransformationSet
    60,     // Projection
    1500,   // Feature
    1600,   // FeatureRelation
    1700,   // FeatureResult
    1800,   // RoadStationing
    1900,   // RoadStationEquation
    2000,   // CodeGroup
    2100,   // CodeDescriptor
    2400,   // CodeInstance
    2200,   // CodeAttributeDescriptor
    2500,   // CodeAttributeInstance
    2300,   // FreeCode
    2600,   // GpsReferenceStation
    3000,   // JobAttachment
};

// The record type whose file numbers each class's objects, the one its
// mapper stores them as; 0 for Job and for ids outside the classes.
ST4_RECTYPE keyType(DomainClassIDEnumT classId)
{
    switch (classId) {
    case DCI_AbstractPoint:
    case DCI_TechnicalPoint: return ST4PointCoordRecordTraitsT::c_recordType;
    case DCI_Application: return ST4ApplicationRecordTraitsT::c_recordType;
    case DCI_PointResult: return ST4PointResultRecordTraitsT::c_recordType;
    case DCI_Vector: return ST4VectorRecordTraitsT::c_recordType;
    case DCI_RexaMeasurement: return ST4RexaMeasurementRecordTraitsT::c_recordType;
    case DCI_InstrumentInfo: return ST4InstrumentInfoRecordTraitsT::c_recordType;
    case DCI_RexaInstrumentSetup: return ST4RexaInstrumentSetupRecordTraitsT::c_recordType;
    case DCI_RexaCalibration: return ST4RexaCalibrationRecordTraitsT::c_recordType;
    case DCI_RexaCorrection: return ST4RexaCorrectionRecordTraitsT::c_recordType;
    case DCI_Ellipsoid: return ST4EllipsoidRecordTraitsT::c_recordType;
    case DCI_GeoidModel: return ST4GeoidModelRecordTraitsT::c_recordType;
    case DCI_TESSELModel: return ST4TESSELModelRecordTraitsT::c_recordType;
    case DCI_ControlPointPair: return ST4ControlPointPairRecordTraitsT::c_recordType;
    case DCI_Transformation: return ST4TransformationRecordTraitsT::c_recordType;
    case DCI_TransformationSet: return ST4TransformationSetRecordTraitsT::c_recordType;
    case DCI_Projection: return ST4ProjectionRecordTraitsT::c_recordType;
    case DCI_Feature: return ST4FeatureRecordTraitsT::c_recordType;
    case DCI_FeatureRelation: return ST4FeatureRelationRecordTraitsT::c_recordType;
    case DCI_FeatureResult: return ST4FeatureResultRecordTraitsT::c_recordType;
    case DCI_RoadStationing: return ST4RoadStationingRecordTraitsT::c_recordType;
    case DCI_RoadStationEquation: return ST4RoadStationEquationRecordTraitsT::c_recordType;
    case DCI_CodeGroup: return ST4CodeGroupRecordTraitsT::c_recordType;
    case DCI_CodeDescriptor: return ST4CodeDescriptorRecordTraitsT::c_recordType;
    case DCI_CodeInstance: return ST4CodeInstanceRecordTraitsT::c_recordType;
    case DCI_CodeAttributeDescriptor: return ST4CodeAttributeDescriptorRecordTraitsT::c_recordType;
    case DCI_CodeAttributeInstance: return ST4CodeAttributeInstanceRecordTraitsT::c_recordType;
    case DCI_FreeCode: return ST4FreeCodeRecordTraitsT::c_recordType;
    case DCI_GpsReferenceStation: return ST4GpsReferenceStationRecordTraitsT::c_recordType;
    case DCI_JobAttachment: return ST4JobAttachmentRecordTraitsT::c_recordType;
    default: return 0;
    }
}

// The values of "SecurityLevel", in the order they are compared.
struct SecurityLevelT {
    std::u16string_view name;
    ST4_SECLEVEL level;
};
constexpr SecurityLevelT kSecurityLevels[] = {
    {u"HIGH", ST4_SECLEVEL_HIGH},
    {u"MEDIUM", ST4_SECLEVEL_MEDIUM},
    {u"LOW", ST4_SECLEVEL_LOW},
};

// The mapper makers of the classes, by class id.
struct MapperMakersT {
    std::mutex mutex;
    std::array<ST4StorageC::ClassMapperMakerT, DCI_Last + 1> makers;
};

MapperMakersT& mapperMakers()
{
    static MapperMakersT makers;
    return makers;
}

}  // namespace

// ---------------------------------------------------------------- transactions

void ST4StorageC::beginTransaction(bool allowDirtyReadOnly)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (m_accessStatus == AS_Not_Open) {
        failTransaction(20039, "", __LINE__);
    }
    // A read-only transaction that allows dirty reads starts nothing here.
    if (allowDirtyReadOnly) {
        return;
    }
    const std::uint32_t task = getCurrentTaskId();
    if (m_transactionActive) {
        if (m_transactionTask == task) {
            return;
        }
        failTransaction(20048, "A concurring task (" + number(m_transactionTask) + ") has already started a transaction.\n",
             __LINE__);
    }
    // The calling task holds the storage mutex already: granted at once.
    m_transactionLock = std::make_unique<ObjectLayerLockC>(NamedMutexC::getStorageMutex());
    m_transactionTask = task;
    m_transactionActive = true;
    m_recordsToCommit = false;
    m_reservedKeys.clear();
    m_cache->clear();
    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    const short rc = ST4_OnStartTransaction(m_projectHandle, task);
    if (rc != ST4_OK) {
        failTransaction(20050,
             "ST4_OnStartTransaction(): cannot start Tx in Task " + number(task) + ". ErrorCode = " + number(rc) +
                 "\n",
             __LINE__);
    }
}

void ST4StorageC::checkpointTransaction()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (m_accessStatus == AS_Not_Open) {
        failTransaction(20039, "", __LINE__);
    }
    if (!m_transactionActive) {
        failTransaction(20047, "", __LINE__);
    }
    m_cache->clear();
    while (takePendingAbstractPoint() != nullptr) {
    }
    if (!m_recordsToCommit) {
        return;
    }
    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    const short rc = ST4_OnCheckPointTransaction(m_projectHandle, m_transactionTask);
    if (rc != ST4_OK) {
        failTransaction(20050,
             "ST4_OnCheckPointTransaction(): cannot checkpoint Tx in Task " + number(m_transactionTask) +
                 ". ErrorCode = " + number(rc) + "\n",
             __LINE__);
    }
    m_recordsToCommit = false;
}

void ST4StorageC::commitTransaction()
{
    // Taken here too (re-entrant for the owner): another task that calls
    // commit waits for the owner instead of ending its transaction.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkpointTransaction();
    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    // Everything the transaction wrote is committed now, by its units' own
    // checkpoints and the one above. The record layer's transaction that
    // this ends holds none of it, so a failure to end it takes nothing
    // back and is not the commit's: reported, the caller would write again
    // what is there. (A job's files stay grouped for its next transaction,
    // spatial-index trees that could not be written wait for the next
    // write-back.) Said on standard error with the record layer's answer.
    const short rc = ST4_OnCommitTransaction(m_projectHandle, m_transactionTask);
    if (rc != ST4_OK) {
        std::fprintf(stderr, "jobstore: the committed transaction of task %lu did not end cleanly (%d)\n",
                     static_cast<unsigned long>(m_transactionTask), int(rc));
    }
    m_transactionActive = false;
    m_transactionLock.reset();
}

void ST4StorageC::abortTransaction()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    m_cache->clear();
    while (takePendingAbstractPoint() != nullptr) {
    }
    short rc = ST4_OK;
    const std::uint32_t task = m_transactionTask;
    if (m_transactionActive) {
        if (m_projectHandle == 0) {
            activateWorkDB();
        }
        rc = ST4_OnAbortTransaction(m_projectHandle, task);
    }
    // Ended whatever the record layer answers: a transaction left active
    // would keep the storage mutex from every other task.
    m_transactionLock.reset();
    m_transactionActive = false;
    m_recordsToCommit = false;
    if (rc != ST4_OK) {
        failTransaction(20050,
             "ST4_OnAbortTransaction(): cannot abort Tx in Task " + number(task) + ". ErrorCode = " + number(rc) +
                 "\n",
             __LINE__);
    }
}

// ---------------------------------------------------------------- primary keys

void ST4StorageC::checkKeyAccess(const char* message, DomainClassIDEnumT classId, unsigned long line) const
{
    const unsigned long code = m_accessStatus == AS_Not_Open   ? 20039
                               : m_accessStatus == AS_Read_Only ? 20041
                               : !m_transactionActive           ? 20047
                                                                : 0;
    if (code != 0) {
        failTransaction(code, std::string(message) + number(classId) + "\n", line);
    }
}

namespace {

// The place a key's search begins.
std::size_t homeOf(std::uint32_t key, std::size_t tableSize)
{
    const std::uint64_t wide = key;
    return std::size_t((wide ^ (wide >> std::countr_zero(tableSize))) & (tableSize - 1));
}

}  // namespace

std::size_t ST4StorageC::ReservedKeysT::distanceAt(std::size_t at) const
{
    return (at - homeOf(places[at], places.size())) & (places.size() - 1);
}

std::size_t ST4StorageC::ReservedKeysT::find(std::uint32_t key) const
{
    const std::size_t mask = places.size() - 1;
    for (std::size_t i = homeOf(key, places.size()), gone = 0; places[i] != 0 && distanceAt(i) >= gone;
         i = (i + 1) & mask, ++gone) {
        if (places[i] == key) {
            return i;
        }
    }
    return places.size();
}

void ST4StorageC::ReservedKeysT::insert(std::uint32_t key)
{
    const std::size_t mask = places.size() - 1;
    std::size_t i = homeOf(key, places.size());
    for (std::size_t gone = 0; places[i] != 0; i = (i + 1) & mask, ++gone) {
        const std::size_t held = distanceAt(i);
        if (held < gone) {
            std::swap(key, places[i]);
            gone = held;
        }
    }
    places[i] = key;
}

void ST4StorageC::ReservedKeysT::expectOne()
{
    if ((given + 1) * 2 <= places.size()) {
        return;
    }
    const std::vector<std::uint32_t> old =
        std::exchange(places, std::vector<std::uint32_t>(std::max<std::size_t>(16, places.size() * 2), 0));
    for (const std::uint32_t key : old) {
        if (key != 0) {
            insert(key);
        }
    }
}

std::size_t ST4StorageC::ReservedKeysT::count() const
{
    // Each entry but a run's stands for one key.
    std::size_t keys = oldestFirst.size() - runs.size();
    for (const RunT& run : runs) {
        keys += run.end - run.first;
    }
    return keys;
}

bool ST4StorageC::ReservedKeysT::holdsAnyOf(std::uint32_t first, std::uint32_t count, std::uint32_t& held) const
{
    if (count == 0 || first >= above) {
        return false;
    }
    const std::uint64_t end = std::uint64_t(first) + count;
    if (holdsZero && first == 0) {
        held = 0;
        return true;
    }
    for (const RunT& run : runs) {
        if (run.first < end && first < run.end) {
            held = std::max(run.first, first);
            return true;
        }
    }
    if (given == 0) {
        return false;
    }
    // The keys given back are looked up one by one or their table is read
    // through, whichever is shorter.
    if (count < places.size()) {
        for (std::uint64_t key = std::max<std::uint32_t>(first, 1); key < end; ++key) {
            if (find(std::uint32_t(key)) != places.size()) {
                held = std::uint32_t(key);
                return true;
            }
        }
        return false;
    }
    const auto found = std::find_if(places.begin(), places.end(),
                                    [first, end](std::uint32_t key) { return key != 0 && first <= key && key < end; });
    if (found == places.end()) {
        return false;
    }
    held = *found;
    return true;
}

void ST4StorageC::ReservedKeysT::appendRun(std::uint32_t first, std::uint32_t count)
{
    if (count == 0) {
        return;
    }
    runs.push_back(RunT{first, first + count});
    oldestFirst.push_back(EntryT{0, true});
    above = std::max(above, std::uint64_t(first) + count);
}

void ST4StorageC::ReservedKeysT::append(std::uint32_t key)
{
    if (key == 0) {
        if (!holdsZero) {
            holdsZero = true;
            oldestFirst.push_back(EntryT{key, false});
            above = std::max<std::uint64_t>(above, 1);
        }
        return;
    }
    if (std::any_of(runs.begin(), runs.end(), [key](const RunT& run) { return run.first <= key && key < run.end; })) {
        return;
    }
    expectOne();
    if (find(key) == places.size()) {
        insert(key);
        ++given;
        oldestFirst.push_back(EntryT{key, false});
        above = std::max(above, std::uint64_t(key) + 1);
    }
}

bool ST4StorageC::ReservedKeysT::takeOldest(std::uint32_t& key)
{
    if (oldestFirst.empty()) {
        return false;
    }
    if (oldestFirst.front().run) {
        RunT& run = runs.front();
        key = run.first++;
        if (run.first == run.end) {
            runs.pop_front();
            oldestFirst.pop_front();
        }
        return true;
    }
    key = oldestFirst.front().key;
    oldestFirst.pop_front();
    if (key == 0) {
        holdsZero = false;
        return true;
    }
    // The keys behind it that lie past their homes move up one place each,
    // up to a free place or a key at its home.
    const std::size_t mask = places.size() - 1;
    std::size_t hole = find(key);
    for (std::size_t next = (hole + 1) & mask; places[next] != 0 && distanceAt(next) != 0; next = (next + 1) & mask) {
        places[hole] = places[next];
        hole = next;
    }
    places[hole] = 0;
    --given;
    return true;
}

void ST4StorageC::reservePrimaryKey(DomainClassIDEnumT classId, std::uint16_t count)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkKeyAccess("Cannot reserve pkey for class id ", classId, __LINE__);
    const std::size_t reserved = m_reservedKeys[classId].count();
    if (count > reserved) {
        (void)takeKeys(classId, std::uint32_t(count - reserved), true);
    }
}

std::uint32_t ST4StorageC::getReservedPrimaryKey(DomainClassIDEnumT classId)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkKeyAccess("Cannot get reserved pkey for class id ", classId, __LINE__);
    std::uint32_t oldest = 0;
    if (m_reservedKeys[classId].takeOldest(oldest) && oldest != 0) {
        return oldest;
    }
    return newPrimaryKey(classId);
}

void ST4StorageC::freeReservedPrimaryKey(DomainClassIDEnumT classId, std::uint32_t key)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    m_reservedKeys[classId].append(key);
}

std::uint32_t ST4StorageC::newPrimaryKey(DomainClassIDEnumT classId)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkKeyAccess("Cannot reserve pkey for class id ", classId, __LINE__);
    return takeKeys(classId, 1, false);
}

std::uint32_t ST4StorageC::takeKeys(DomainClassIDEnumT classId, std::uint32_t count, bool reserve)
{
    const ST4_RECTYPE type = keyType(classId);
    if (type == 0) {
        failTransaction(10003, "Cannot get pkey for class id " + number(classId) + "\n", __LINE__);
    }
    m_recordsToCommit = true;  // keys the record layer hands out are counted in its files
    std::uint32_t first = 0;
    std::uint32_t taken = 0;
    const short rc = ST4_GetPrimaryKeys(m_projectHandle, type, count, first, taken);
    ReservedKeysT& reserved = m_reservedKeys[classId];
    std::uint32_t held = 0;
    if (reserved.holdsAnyOf(first, taken, held)) {
        failTransaction(10004,
                        "Key " + number(held) + "of class id " + number(classId) +
                            "was handed out by ST4_GetPrimaryKeys() while it is reserved already\n",
                        __LINE__);
    }
    if (reserve) {
        reserved.appendRun(first, taken);
    }
    if (rc != ST4_OK) {
        getRet(rc, "ST4_GetPrimaryKeys()", 10004, kST4StorageTransactionsSource, __LINE__);
    }
    return first;
}

// ---------------------------------------------------------------- parameters and lookup

void ST4StorageC::setParameter(const char* name, const char16_t* value)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (name == nullptr || *name == '\0') {
        failTransaction(20016, "parameter:\nParameterName        = ''\n", __LINE__);
    }
    if (std::strcmp(name, kSecurityLevel) != 0) {
        failTransaction(20007, "parameter:\nParameterName        = '" + transactionText(name) + "' (is invalid)\n", __LINE__);
    }
    if (m_accessStatus == AS_Not_Open) {
        failTransaction(20039, "", __LINE__);
    }
    const std::u16string_view wanted = value != nullptr ? std::u16string_view(value) : std::u16string_view();
    const auto chosen = std::find_if(std::begin(kSecurityLevels), std::end(kSecurityLevels),
                                     [wanted](const SecurityLevelT& level) { return level.name == wanted; });
    if (value == nullptr || chosen == std::end(kSecurityLevels)) {
        failTransaction(20007,
             "parameter:\nParameterName        = '" + transactionText(name) + "' (value of this parameter is invalid)\n",
             __LINE__);
    }
    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    const short rc = ST4_SetSecurityLevel(m_projectHandle, chosen->level);
    if (rc != ST4_OK) {
        failTransaction(30008, "ST4_SetSecurityLevel() returns " + number(rc) + "(cannot set security level)\n", __LINE__);
    }
}

const char16_t* ST4StorageC::getParameter(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (name == nullptr || *name == '\0') {
        failTransaction(20016, "parameter:\nParameterName        = '" + transactionText(name) + "'\n", __LINE__);
    }
    if (std::strcmp(name, kSecurityLevel) != 0) {
        return nullptr;
    }
    if (m_accessStatus == AS_Not_Open) {
        failTransaction(20039, "", __LINE__);
    }
    if (m_projectHandle == 0) {
        activateWorkDB();
    }
    ST4_SECLEVEL level = ST4_SECLEVEL_HIGH;
    if (ST4_GetSecurityLevel(m_projectHandle, level) != ST4_OK) {
        return nullptr;
    }
    for (const SecurityLevelT& known : kSecurityLevels) {
        if (known.level == level) {
            return known.name.data();
        }
    }
    return nullptr;
}

ObjectIdC ST4StorageC::lookupObject(const char* name)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (name == nullptr || *name == '\0') {
        failTransaction(20028, "parameter:\nName        = '" + transactionText(name) + "'\n", __LINE__);
    }
    if (m_accessStatus == AS_Not_Open) {
        failTransaction(20039, "Cannot look for registered persistent object '" + transactionText(name) + "'\n", __LINE__);
    }
    if (std::strcmp(name, "JOB") == 0) {
        return ObjectIdC(m_database, DCI_Job, m_jobUniqueId);
    }
    return ObjectIdC();
}

// ---------------------------------------------------------------- class mappers

const std::int32_t* ST4StorageC::buildClassList()
{
    return kClassRanks.data();
}

void ST4StorageC::setClassMapperMaker(DomainClassIDEnumT classId, ClassMapperMakerT maker)
{
    if (classId <= DCI_None || classId > DCI_Last) {
        return;
    }
    MapperMakersT& makers = mapperMakers();
    const std::lock_guard<std::mutex> guard(makers.mutex);
    makers.makers[std::size_t(classId)] = std::move(maker);
}

ST4StorageC::ClassMapperMakerT ST4StorageC::getClassMapperMaker(DomainClassIDEnumT classId)
{
    if (classId <= DCI_None || classId > DCI_Last) {
        return nullptr;
    }
    MapperMakersT& makers = mapperMakers();
    const std::lock_guard<std::mutex> guard(makers.mutex);
    return makers.makers[std::size_t(classId)];
}

[[gnu::hot]] ClassMapperI* ST4StorageC::createClassMapper(DomainClassIDEnumT classId)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    if (m_accessStatus == AS_Not_Open) {
        failTransaction(20039, "", __LINE__);
    }
    if (classId <= DCI_None || classId > DCI_Last) {
        failTransaction(10003, "Cannot create class mapper of type " + number(classId) + "\n", __LINE__);
    }
    std::unique_ptr<ClassMapperI>& held = m_classMappers[std::size_t(classId)];
    if (held) {
        return held.get();
    }
    ClassMapperMakerT maker;
    {
        MapperMakersT& makers = mapperMakers();
        const std::lock_guard<std::mutex> guard(makers.mutex);
        maker = makers.makers[std::size_t(classId)];
    }
    std::unique_ptr<ClassMapperI> mapper = maker ? maker(*this) : nullptr;
    if (!mapper) {
        failTransaction(10001, "", __LINE__);
    }
    held = std::move(mapper);
    return held.get();
}

[[gnu::hot]] void ST4StorageC::releaseClassMapper(ClassMapperI* /*mapper*/)
{
    // The storage keeps its mappers until the database is closed.
}

}  // namespace ODM
