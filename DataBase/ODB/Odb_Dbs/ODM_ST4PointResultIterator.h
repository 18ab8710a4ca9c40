#pragma once
// The record iterators of point result records: by unique id (the storage
// order), technical point, application with role name and sequence
// number, or application with time stamp. The record layer keeps one
// point result filter per project: the plain iterator clears it before
// each step, the filtered one puts the selection's filter on it, so that
// interleaved iterations never read through each other's filter.
#include "ODB/Odb_Dbs/ODM_ST4PointResultFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4PointResultRecordTraitsT {
    using RecordT = ST4_PNT_RESULTS;
    static constexpr ST4_RECTYPE c_recordType = ST4PointResultFilterWrapperC::c_recordType;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4PointResultIterator";

    static std::uint32_t key(const ST4_PNT_RESULTS& record) { return record.ulPntResNum; }
    static void setKey(ST4_PNT_RESULTS& record, std::uint32_t key) { record.ulPntResNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_PNT_RESULTS& found, const ST4_PNT_RESULTS& search)
    {
        switch (key) {
        case ST4_KEY_PNTRES_NUMBER: return found.ulPntResNum == search.ulPntResNum;
        case ST4_KEY_PNTRES_POINT: return found.ulTPntNum == search.ulTPntNum;
        case ST4_KEY_PNTRES_APPL_ROLE:
            return found.ulApplNum == search.ulApplNum && found.ulSequence == search.ulSequence &&
                   std::strncmp(found.szRole, search.szRole, sizeof found.szRole) == 0;
        case ST4_KEY_APPL_TIME: return found.ulApplNum == search.ulApplNum && found.dTime == search.dTime;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_PNT_RESULTS& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_PNT_RESULTS& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4PointResultIteratorC = ST4TypedRecordIteratorT<ST4PointResultRecordTraitsT>;
using ST4FilteredPointResultIteratorC =
    ST4FilteredRecordIteratorT<ST4PointResultRecordTraitsT, ST4PointResultFilterWrapperC>;

}  // namespace ODM
