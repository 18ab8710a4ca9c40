#pragma once
// The record iterator of control point pair records: by unique id (the
// storage order) or transformation. The record layer keeps no filter for
// pairs; their filters are tested on the loaded objects
// (ODM_ST4ControlPointPairExtentImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4ControlPointPairRecordTraitsT {
    using RecordT = ST4_TRF_CONTROL;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ControlPointPairIterator";

    static std::uint32_t key(const ST4_TRF_CONTROL& record) { return record.ulRecId; }
    static void setKey(ST4_TRF_CONTROL& record, std::uint32_t key) { record.ulRecId = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_TRF_CONTROL& found, const ST4_TRF_CONTROL& search)
    {
        switch (key) {
        case ST4_KEY_TRFCONTROL_NUMBER: return found.ulRecId == search.ulRecId;
        case ST4_KEY_TRF_NUMBER: return found.ulTrfNum == search.ulTrfNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_TRF_CONTROL& /*record*/) { return false; }
    static void clearBlobs(ST4_TRF_CONTROL& /*record*/) {}
};

using ST4ControlPointPairIteratorC = ST4TypedRecordIteratorT<ST4ControlPointPairRecordTraitsT>;

}  // namespace ODM
