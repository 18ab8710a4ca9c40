#pragma once
// The record iterator of total-station correction set records: by unique
// id only. The record layer keeps no filter for correction sets.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4RexaCorrectionRecordTraitsT {
    using RecordT = ST4_REXA_CORRECTION;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaCorrectionIterator";

    static std::uint32_t key(const ST4_REXA_CORRECTION& record) { return record.ulSetNum; }
    static void setKey(ST4_REXA_CORRECTION& record, std::uint32_t key) { record.ulSetNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_REXA_CORRECTION& found, const ST4_REXA_CORRECTION& search)
    {
        return key == ST4_KEY_REXACORR_NUMBER && found.ulSetNum == search.ulSetNum;
    }
    static bool hasBlobs(const ST4_REXA_CORRECTION& /*record*/) { return false; }
    static void clearBlobs(ST4_REXA_CORRECTION& /*record*/) {}
};

using ST4RexaCorrectionIteratorC = ST4TypedRecordIteratorT<ST4RexaCorrectionRecordTraitsT>;

}  // namespace ODM
