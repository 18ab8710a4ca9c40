#pragma once
// The record iterator of road station equation records: by unique id (the
// storage order) or by centerline. The record layer keeps no filter for
// station equations.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4RoadStationEquationRecordTraitsT {
    using RecordT = ST4_ROAD_STATION_EQUATION;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RoadStationEquationIterator";

    static std::uint32_t key(const ST4_ROAD_STATION_EQUATION& record) { return record.ulStatNum; }
    static void setKey(ST4_ROAD_STATION_EQUATION& record, std::uint32_t key) { record.ulStatNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_ROAD_STATION_EQUATION& found,
                           const ST4_ROAD_STATION_EQUATION& search)
    {
        switch (key) {
        case ST4_KEY_ROADEQ_NUMBER: return found.ulStatNum == search.ulStatNum;
        case ST4_KEY_ROADEQ_CLINE: return found.ulCLineNum == search.ulCLineNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_ROAD_STATION_EQUATION& /*record*/) { return false; }
    static void clearBlobs(ST4_ROAD_STATION_EQUATION& /*record*/) {}
};

using ST4RoadStationEquationIteratorC = ST4TypedRecordIteratorT<ST4RoadStationEquationRecordTraitsT>;

}  // namespace ODM
