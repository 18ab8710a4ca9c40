/*
 * Delays reading a point's raw measurement data until someone asks for them. The constructor only
 * notes whether a record number or ready data were given; the first get then triggers the read,
 * and the base class answers from whatever state that leaves. Two flags steer this: m_hasData says
 * data exist or are expected, m_loaded says no read is due any more.
 */
#include "ODB/Odb_Dbs/ODM_ST4GPSMeasDataContainer.h"

#include "ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

namespace ODM {

namespace {

constexpr const char* kST4GPSMeasDataContainerSource = "DataBase/ODB/Odb_Dbs/ODM_ST4GPSMeasDataContainer";

}  // namespace

bool isEmptyMdbRecNum(const ST4_MDB_RECNUM& recordNumber)
{
    // All three must be 0: number 0 with a nonzero first tag byte still counts as a record number.
    return recordNumber.ulMdbRecNum == 0 && recordNumber.acMdbTag[0] == 0 && recordNumber.acMdbTag[1] == 0;
}

ST4GPSMeasDataContainerC::ST4GPSMeasDataContainerC(const DatabaseRefC& database, const ST4_MDB_RECNUM* recordNumber,
                                                   const SDI::GPSMeasDataImplC* data, std::uint32_t owner)
    : GPSMeasDataContainerC(data), m_owner(owner), m_loaded(data != nullptr), m_database(database)
{
    if (recordNumber != nullptr && !isEmptyMdbRecNum(*recordNumber)) {
        m_recordNumber = *recordNumber;
        // Set even when no data were given: together with m_loaded false it means that a read is
        // due.
        m_hasData = true;
    }
}

GPSMeasDataContainerC* ST4GPSMeasDataContainerC::clone() const
{
    // The flags are copied too, so a clone taken before the read does its own read later.
    return new ST4GPSMeasDataContainerC(*this);
}

void ST4GPSMeasDataContainerC::setGPSMeasData(const SDI::GPSMeasDataImplC& data)
{
    GPSMeasDataContainerC::setGPSMeasData(data);
    // Keeps a later get from reading the stored record over the data just set.
    m_loaded = true;
}

bool ST4GPSMeasDataContainerC::getGPSMeasData(SDI::GPSMeasDataImplC* out)
{
    if (m_hasData && !m_loaded && !isEmptyMdbRecNum(m_recordNumber)) {
        readRecord();
    }
    return GPSMeasDataContainerC::getGPSMeasData(out);
}

void ST4GPSMeasDataContainerC::readRecord()
{
    // This and the storage lookup run before m_loaded is set, so an error raised here leaves the
    // read due for the next get. The transaction mutex is taken before the storage mutex; keep
    // that order, as the reverse elsewhere could deadlock.
    enlistInCurrentTransaction(m_database);
    ObjectLayerLockC transactionLock(NamedMutexC::getTransactionMutex());
    ST4StorageC& storage = st4StorageOf(m_database);
    ObjectLayerLockC storageLock(NamedMutexC::getStorageMutex());
    // Tried once: a failed read is not repeated.
    m_loaded = true;
    // Read aside, so that a failed read leaves nothing half read behind.
    SDI::GPSMeasDataImplC data;
    const short result = ST4_ReadMDBRecord(storage.getProjectHandle(), m_recordNumber, &data, m_owner);
    if (result != ST4_OK) {
        // Cleared before the error is raised, so that both failure paths leave the container
        // empty.
        m_hasData = false;
        if (result == ST4_ERR_NOT_FOUND) {
            return; // a dangling link: the point has no raw data
        }
        getRet(result, uniqueIdText(m_recordNumber.ulMdbRecNum) + "ST4_ReadMDBRecord()", 30002, kST4GPSMeasDataContainerSource, __LINE__);
    }
    // Assigned directly, as going through setGPSMeasData() would mark the data modified.
    m_data = data;
}

}  // namespace ODM
