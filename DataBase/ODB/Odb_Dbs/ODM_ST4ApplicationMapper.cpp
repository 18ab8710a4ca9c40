/*
 * Stores, reads, changes and deletes applications as single records. Writing checks the object,
 * flattens it with objectToRecord and passes the record to the record layer; reading takes an
 * image from the storage cache or searches by number, then builds the object with recordToObject.
 * The two conversions mirror each other, so a change to one needs the matching change in the
 * other. Variable-length parts are raw pointers in the record, and their owner differs by path:
 * BlobsT when writing, the cache or the record layer when reading.
 */
#include "ODB/Odb_Dbs/ODM_ST4ApplicationMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

constexpr const char* kST4ApplicationMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4ApplicationMapper";
// Three bytes per character is the most UTF-8 needs within the basic plane; the 96 bytes named in
// the header are 32 characters times 3.
constexpr unsigned int kApplIdBytes = 3 * ApplicationC::MAX_APPL_ID_SIZE;

const ST4StorageC::MapperEntryT<ST4ApplicationMapperC> kApplicationMapperEntry(DCI_Application);

// Rows of the table printDBG prints.
char flag(std::uint32_t word, unsigned bit, char set)
{
    // With word 5 (bits 0 and 2 set), bit 0 gives the letter and bit 1 gives a dot.
    return (word & (1u << bit)) != 0 ? set : '.';
}

}  // namespace

void ST4ApplicationMapperC::insert(d_ObjectC* object)
{
    MapperCheckerC::checkClassId(m_storage, DCI_Application, object);
    ST4_APPLICATION record{};
    // Owns the buffers the record points into, so it must live until ST4_Add has returned.
    BlobsT blobs;
    objectToRecord(objectOfClass<ApplicationC>(object, kST4ApplicationMapperSource, __LINE__), record, blobs);
    const short result = ST4_Add(m_storage.getProjectHandle(), record);
    if (result != ST4_OK) {
        getRet(result, "ST4_Add()", 40001, kST4ApplicationMapperSource, __LINE__);
    }
}

[[gnu::hot]] d_ObjectC* ST4ApplicationMapperC::read(const ObjectIdC& id)
{
    // Held for the whole read: the cached image, and the project's filter state between switching
    // it off and searching, must not change meanwhile.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    MapperCheckerC::checkForUpdate(m_storage, DCI_Application, id);
    if (const ST4StorageCacheC::EntryC* cached = m_storage.getCache()->get(id)) {
        const ST4_APPLICATION* record = cached->imageAs<ST4_APPLICATION>();
        if (record == nullptr) {
            DbErrorC::throwSpecializedError(20005, "", "", kST4ApplicationMapperSource, __LINE__);
        }
        // The image and its parts stay the cache's.
        return recordToObject(*record, id).release();
    }
    const short handle = m_storage.getProjectHandle();
    ST4_APPLICATION record{};
    record.ulApplNum = id.get_unique_id();
    ST4_ITERATORSTATE state{};
    // The filter belongs to the project, so one left on by a selection could hide the wanted
    // record. It is not switched back on here; the filtered iterator puts its own on again before
    // each step.
    short result = ST4_SetApplFilterActive(handle, 0);
    if (result == ST4_OK) {
        result = ST4_Find(handle, record, state, ST4_KEY_APPL_NUMBER, ST4_COMP_EQUAL, 0);
    }
    // A hit counts only when its number is the wanted one: asking for 7 and getting 9 becomes not
    // found.
    if (result == ST4_OK && record.ulApplNum != id.get_unique_id()) {
        result = ST4_ERR_NOT_FOUND;
    }
    // The parts the record layer allocated are freed however the read ends.
    struct PartsT {
        // Declared after the record and holding a reference to it, so the destructor runs while
        // the record still exists, also when recordToObject throws.
        short handle;
        ST4_APPLICATION& record;
        ~PartsT()
        {
            if (record.pBlob != nullptr || record.pBlob2 != nullptr) {
                (void)ST4_FreeBlobMemory(handle, record);  // 3334 names a missing part only
            }
        }
    } parts{handle, record};
    if (result != ST4_OK) {
        getRet(result, "ST4_Find()", 30002, kST4ApplicationMapperSource, __LINE__);
    }
    return recordToObject(record, id).release();
}

void ST4ApplicationMapperC::update(d_ObjectC* object)
{
    MapperCheckerC::checkObject(m_storage, DCI_Application, object);
    ST4_APPLICATION record{};
    BlobsT blobs;
    // The record is rebuilt in full from the object, not just from the fields that changed.
    objectToRecord(objectOfClass<ApplicationC>(object, kST4ApplicationMapperSource, __LINE__), record, blobs);
    const short result = ST4_Update(m_storage.getProjectHandle(), record);
    if (result != ST4_OK) {
        getRet(result, "ST4_Update()", 40002, kST4ApplicationMapperSource, __LINE__);
    }
}

long ST4ApplicationMapperC::remove(const ObjectIdC& id)
{
    MapperCheckerC::checkForWrite(m_storage, DCI_Application, id);
    ST4_APPLICATION record{};
    // Only the number is filled in, as the deletion goes by key; the application itself is not
    // loaded.
    record.ulApplNum = id.get_unique_id();
    const short result = ST4_DelByKey(m_storage.getProjectHandle(), record);
    if (result != ST4_OK) {
        getRet(result, "ST4_DelByKey()", 40003, kST4ApplicationMapperSource, __LINE__);
    }
    return 0;
}

ExtentImplI* ST4ApplicationMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4ApplicationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4ApplicationMapperC::objectToRecord(ApplicationC& application, ST4_APPLICATION& record, BlobsT& blobs)
{
    record = ST4_APPLICATION{};
    putUtf8Field(WStringC<ApplicationC::MAX_APPL_ID_SIZE>(application.getApplId()), record.szApplId, kApplIdBytes,
                 kST4ApplicationMapperSource, __LINE__);
    // Must come before the two reference ids below are read, so that they are taken from
    // synchronised references.
    application.sync_references();
    record.ulApplNum = application.get_unique_id();
    record.ulInfo = application.getInstrumentInfo().get_object_id().get_unique_id();
    record.ulSet = application.getInstrumentSetup().get_object_id().get_unique_id();
    // Some field names do not match their content: ulInfFlags takes the version, ulObjStatus the
    // information flags and ulAttr5 the linked object status. recordToObject relies on the same
    // assignment.
    record.ulInfFlags = application.getVersion();
    record.ucDomainKind = std::uint8_t(application.getApplDomainKind());
    record.ulType = application.getApplType();
    record.ulObjStatus = application.getApplInfoFlag();
    record.ulAttr5 = application.getLinkedObjectStatus();
    record.dCreateTime = application.getCreationTime();
    record.dModifyTime = application.getModificationTime();
    // blockToBlob returns the buffer and sets its length in the record; the record only borrows
    // the pointer.
    blobs.settings = blockToBlob(application.peekGenericSettings(), record.usBlobLen);
    record.pBlob = blobs.settings.get();
    blobs.result = blockToBlob(application.peekGenericResult(), record.usBlobLen2);
    record.pBlob2 = blobs.result.get();
}

[[gnu::hot]] std::unique_ptr<ApplicationC> ST4ApplicationMapperC::recordToObject(const ST4_APPLICATION& record, const ObjectIdC& id)
{
    const auto applId =
        getUtf8Field<ApplicationC::MAX_APPL_ID_SIZE>(record.szApplId, sizeof record.szApplId, kST4ApplicationMapperSource, __LINE__);
    const DatabaseRefC& database = m_storage.getDatabaseRef();
    // Unique pointers hold both blocks until the application exists, so the first is freed if
    // decoding the second throws.
    std::unique_ptr<GenericResultC> settings =
        blobToBlock(record.pBlob, record.usBlobLen, database, ApplicationC::c_blockCapacity);
    std::unique_ptr<GenericResultC> result =
        blobToBlock(record.pBlob2, record.usBlobLen2, database, ApplicationC::c_blockCapacity);
    auto application = std::make_unique<ApplicationC>(
        id, applId, record.ulInfFlags, ApplicationC::ApplDomainKindT(record.ucDomainKind), record.ulType,
        record.ulObjStatus, record.ulAttr5, record.dCreateTime, record.dModifyTime, settings.get(), result.get(),
        ObjectIdC(database, DCI_InstrumentInfo, record.ulInfo),
        ObjectIdC(database, DCI_RexaInstrumentSetup, record.ulSet));
    // The application owns both blocks now.
    (void)settings.release();
    (void)result.release();
    return application;
}

void ST4ApplicationMapperC::printDBG()
{
    if (m_storage.getAccessStatus() == AS_Not_Open) {
        return;
    }
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const short handle = m_storage.getProjectHandle();
    ST4_ITERATORSTATE state{};
    ST4_APPLICATION record{};
    (void)ST4_SetApplFilterActive(handle, 0);  // a table of every record, whatever its result
    (void)ST4_Find(handle, record, state, ST4_KEY_APPL_NUMBER, ST4_COMP_EQUAL, 0);  // selects the index
    // The listing starts here, at the first record in number order; the search above was for
    // number 0 and its hit or miss does not matter.
    short result = ST4_Read(handle, record, state, ST4_SEQ_FIRST, 0);
    const std::string dashes(87, '-');
    std::printf(">>>>>> STORED APPLICATIONS >>>>>\n\n");
    std::printf("AplNum |  ApplID  | Inf | Set | DomK | Type | InfFlg | LObjStat | CTime    | MTime \n");
    std::printf("%s\n", dashes.c_str());
    while (result == ST4_OK) {
        const std::uint32_t info = record.ulObjStatus;
        const std::uint32_t linked = record.ulAttr5;
        // The linked status prints as bits 0 to 3, a fixed dot, then bits 4 to 6. A value of 17
        // (bits 0 and 4) gives P....C.. in that column.
        std::printf("  %2lu   |  %6s  | %3u | %3u |  %2u  | %4lu | %c%c%c    | %c%c%c%c%c%c%c%c | %4.4f | %4.4f \n",
                    static_cast<unsigned long>(record.ulApplNum), record.szApplId, record.ulInfo, record.ulSet,
                    unsigned(record.ucDomainKind), static_cast<unsigned long>(record.ulType), flag(info, 0, 'I'),
                    flag(info, 1, 'M'), flag(info, 2, 'S'), flag(linked, 0, 'P'), flag(linked, 1, 'G'),
                    flag(linked, 2, 'F'), flag(linked, 3, 'M'), '.', flag(linked, 4, 'C'), flag(linked, 5, 'm'),
                    flag(linked, 6, 'R'), record.dCreateTime, record.dModifyTime);
        // Each record's parts are freed before the next read reuses the record and its pointers.
        if (record.pBlob != nullptr || record.pBlob2 != nullptr) {
            (void)ST4_FreeBlobMemory(handle, record);  // 3334 names a missing part only
        }
        result = ST4_Read(handle, record, state, ST4_SEQ_NEXT, 0);
    }
    std::printf("%s\n", dashes.c_str());
}

}  // namespace ODM
