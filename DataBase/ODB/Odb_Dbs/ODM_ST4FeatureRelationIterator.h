#pragma once
// The record iterator of feature relation records: by unique id (the
// storage order), parent feature and child sequence number, or child
// feature. The record layer keeps no filter for relations; their filters
// are tested on the loaded relations (ODM_ST4FeatureRelationExtentImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4FeatureRelationRecordTraitsT {
    using RecordT = ST4_FEATURERELATION;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureRelationIterator";

    static std::uint32_t key(const ST4_FEATURERELATION& record) { return record.ulRelNum; }
    static void setKey(ST4_FEATURERELATION& record, std::uint32_t key) { record.ulRelNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_FEATURERELATION& found, const ST4_FEATURERELATION& search)
    {
        switch (key) {
        case ST4_KEY_FEATURE_REL_NUMBER: return found.ulRelNum == search.ulRelNum;
        case ST4_KEY_FEATURE_REL_PARENT_SEQUENCE:
            return found.ulParentNum == search.ulParentNum && found.ulChildSeq == search.ulChildSeq;
        case ST4_KEY_FEATURE_REL_CHILD: return found.ulChildNum == search.ulChildNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_FEATURERELATION& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_FEATURERELATION& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4FeatureRelationIteratorC = ST4TypedRecordIteratorT<ST4FeatureRelationRecordTraitsT>;

}  // namespace ODM
