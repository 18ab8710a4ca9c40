#pragma once
// The record iterator of reference station records: by unique id (the
// storage order) or reference id. The record layer keeps no filter for
// reference stations.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4GpsReferenceStationRecordTraitsT {
    using RecordT = ST4_GPS_REFERENCESTATION;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4GpsReferenceStationIterator";

    static std::uint32_t key(const ST4_GPS_REFERENCESTATION& record) { return record.ulRefStatNum; }
    static void setKey(ST4_GPS_REFERENCESTATION& record, std::uint32_t key) { record.ulRefStatNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_GPS_REFERENCESTATION& found,
                           const ST4_GPS_REFERENCESTATION& search)
    {
        switch (key) {
        case ST4_KEY_REFSTATION_NUMBER: return found.ulRefStatNum == search.ulRefStatNum;
        case ST4_KEY_REFSTATION_ID: return found.usStationId == search.usStationId;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_GPS_REFERENCESTATION& /*record*/) { return false; }
    static void clearBlobs(ST4_GPS_REFERENCESTATION& /*record*/) {}
};

using ST4GpsReferenceStationIteratorC = ST4TypedRecordIteratorT<ST4GpsReferenceStationRecordTraitsT>;

}  // namespace ODM
