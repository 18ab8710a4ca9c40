#pragma once
// The GNSS measurement data of a stored technical point. In a job the data
// sit in a raw-data record that the point's coordinate record names by its
// record number; this container keeps that number and reads the record on
// the first get only, so that loading and iterating points reads no raw
// data.
//
// States: no data (no record number); data to be read (a record number,
// not loaded); data present (given or read: loaded); read failed (loaded,
// no data). A read is tried once: after a failure every get answers false
// without reading again. The record number stays whatever a read does, so
// that a later write of the point keeps its link to the raw-data record;
// nor does a read mark the data modified (they are not written again).
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_GPSMeasDataContainer.h"

namespace ODM {

// A record number that names no raw-data record: number 0 and the first
// two bytes of its tag 0.
[[nodiscard]] bool isEmptyMdbRecNum(const ST4_MDB_RECNUM& recordNumber);

class ST4GPSMeasDataContainerC : public GPSMeasDataContainerC {
public:
    // The point's database; the record number of its raw-data record (null
    // or empty: none); data given (null: none); the number of the point's
    // coordinate record, which its raw-data record names (0: not known,
    // any record is taken). Given data are loaded; a record number without
    // data has data to be read.
    ST4GPSMeasDataContainerC(const DatabaseRefC& database, const ST4_MDB_RECNUM* recordNumber,
                             const SDI::GPSMeasDataImplC* data, std::uint32_t owner = 0);
    ST4GPSMeasDataContainerC(const ST4GPSMeasDataContainerC& other) = default;

    [[nodiscard]] GPSMeasDataContainerC* clone() const override;
    // Takes the data (modified); data present. The record number stays.
    void setGPSMeasData(const SDI::GPSMeasDataImplC& data) override;
    // Reads the data from the raw-data record when they are due, then copies
    // them to `out` (may be null) when there are some, and answers whether
    // there are. The read needs an active transaction of the calling task
    // (20047) and the open database (20039; 20038 without its storage). A
    // record the raw-data files say is not there (its file gone, or no
    // point record at its place: a link left from a log since removed), or
    // one that names another coordinate (the file since written again),
    // reads as no data; a read that failed (an I/O error, no raw-data store
    // to read through: 30001) or any other failure raises the record
    // layer's error (default 30002). Either leaves the container without
    // data.
    bool getGPSMeasData(SDI::GPSMeasDataImplC* out) override;

    [[nodiscard]] const ST4_MDB_RECNUM& getRecordNumber() const { return m_recordNumber; }
    void setRecordNumber(const ST4_MDB_RECNUM& recordNumber) { m_recordNumber = recordNumber; }

private:
    void readRecord();

    ST4_MDB_RECNUM m_recordNumber{};
    std::uint32_t m_owner = 0;
    // The data were given or read (or the read failed): not to be read.
    bool m_loaded = false;
    DatabaseRefC m_database;
};

}  // namespace ODM
