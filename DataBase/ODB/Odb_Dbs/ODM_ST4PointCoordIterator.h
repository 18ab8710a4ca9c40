#pragma once
// The record iterators of technical points: over the point view (record
// type 28), the point info of each point id joined with its coordinate
// records. A row without coordinate part (bit 15 of the info flags clear:
// an abstract point whose technical points are gone) stands for no
// technical point and is passed over. Sorted by the technical point's key,
// point id, time stamp, creator application and time stamp, or spatially
// (the spatial key, answered under the filter's rectangle or distance
// point); the filtered one puts the selection's point filter on the project
// before each step.
#include "ODB/Odb_Dbs/ODM_ST4PointFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

// The coordinate record alone, as a point is read by its key.
struct ST4CoordRecordTraitsT {
    using RecordT = ST4_COORD;
    static bool hasBlobs(const ST4_COORD& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_COORD& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

struct ST4PointCoordRecordTraitsT {
    using RecordT = ST4_PNTCOORD;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr ST4_KEYTYPE c_spatialKey = ST4_KEY_AREA;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4PointCoordIterator";
    // The info flags of a row that carries a technical point, and of the
    // abstract point's own row.
    static constexpr std::uint16_t c_coordinatePart = 0x8000;
    static constexpr std::uint16_t c_pointInfoPart = 0x4000;

    static std::uint32_t key(const ST4_PNTCOORD& record) { return record.stCoord.ulTPntNum; }
    // A row's key: the view's and the coordinate record's are one.
    static void setKey(ST4_PNTCOORD& record, std::uint32_t key)
    {
        record.stPntInfo.ulPntNum = key;
        record.stCoord.ulTPntNum = key;
    }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_PNTCOORD& found, const ST4_PNTCOORD& search)
    {
        switch (key) {
        case ST4_KEY_POINT_ID:
            return std::strncmp(found.stPntInfo.szPointId, search.stPntInfo.szPointId,
                                sizeof found.stPntInfo.szPointId) == 0;
        case ST4_KEY_POINT_NUMBER: return found.stCoord.ulTPntNum == search.stCoord.ulTPntNum;
        case ST4_KEY_APPL_TIME:
            return found.stCoord.ulApplNum == search.stCoord.ulApplNum && found.stCoord.dTime == search.stCoord.dTime;
        case ST4_KEY_POINT_TIME: return found.stCoord.dTime == search.stCoord.dTime;
        default: return false;
        }
    }
    static bool isElement(const ST4_PNTCOORD& record) { return (record.stPntInfo.usInfFlags & c_coordinatePart) != 0; }
    static bool hasBlobs(const ST4_PNTCOORD& record) { return ST4CoordRecordTraitsT::hasBlobs(record.stCoord); }
    static void clearBlobs(ST4_PNTCOORD& record) { ST4CoordRecordTraitsT::clearBlobs(record.stCoord); }
};

using ST4PointCoordIteratorC = ST4TypedRecordIteratorT<ST4PointCoordRecordTraitsT>;
using ST4FilteredPointCoordIteratorC = ST4FilteredRecordIteratorT<ST4PointCoordRecordTraitsT, ST4PointFilterWrapperC>;

}  // namespace ODM
