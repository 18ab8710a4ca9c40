#pragma once
// The record iterator of ellipsoid records: by unique id (the storage
// order) or name (the UTF-8 bytes, case counts). The record layer keeps no
// filter for ellipsoids.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4EllipsoidRecordTraitsT {
    using RecordT = ST4_REFELLIPS;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4EllipsoidIterator";

    static std::uint32_t key(const ST4_REFELLIPS& record) { return record.ulEllipsNum; }
    static void setKey(ST4_REFELLIPS& record, std::uint32_t key) { record.ulEllipsNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_REFELLIPS& found, const ST4_REFELLIPS& search)
    {
        switch (key) {
        case ST4_KEY_ELLIPSOID_NUMBER: return found.ulEllipsNum == search.ulEllipsNum;
        case ST4_KEY_ELLIPSOID_NAME: return std::strcmp(found.szName, search.szName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_REFELLIPS& /*record*/) { return false; }
    static void clearBlobs(ST4_REFELLIPS& /*record*/) {}
};

using ST4EllipsoidIteratorC = ST4TypedRecordIteratorT<ST4EllipsoidRecordTraitsT>;

}  // namespace ODM
