#pragma once
// The record iterator of road stationing records: by unique id (the
// storage order), by polyline, scope and station from, or by polyline and
// segment. The record layer keeps no filter for stationings.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4RoadStationingRecordTraitsT {
    using RecordT = ST4_ROAD_STATIONING;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RoadStationingIterator";

    static std::uint32_t key(const ST4_ROAD_STATIONING& record) { return record.ulStatNum; }
    static void setKey(ST4_ROAD_STATIONING& record, std::uint32_t key) { record.ulStatNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_ROAD_STATIONING& found, const ST4_ROAD_STATIONING& search)
    {
        switch (key) {
        case ST4_KEY_ROADSTAT_NUMBER: return found.ulStatNum == search.ulStatNum;
        case ST4_KEY_ROADSTAT_LINE_STATION:
            return found.ulPLineNum == search.ulPLineNum && found.usScope == search.usScope &&
                   found.lStation == search.lStation;
        case ST4_KEY_ROADSTAT_LINE_SEGMENT:
            return found.ulPLineNum == search.ulPLineNum && found.ulSegNum == search.ulSegNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_ROAD_STATIONING& /*record*/) { return false; }
    static void clearBlobs(ST4_ROAD_STATIONING& /*record*/) {}
};

using ST4RoadStationingIteratorC = ST4TypedRecordIteratorT<ST4RoadStationingRecordTraitsT>;

}  // namespace ODM
