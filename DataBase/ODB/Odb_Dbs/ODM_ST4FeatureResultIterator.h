#pragma once
// The record iterators of feature result records: by unique id (the
// storage order), application and role name, application and time stamp,
// or feature; the plain one clears the project's feature result filter
// before each step, the filtered one puts the selection's filter on it.
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4FeatureResultRecordTraitsT {
    using RecordT = ST4_FEATURE_RESULTS;
    static constexpr ST4_RECTYPE c_recordType = ST4FeatureResultFilterWrapperC::c_recordType;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureResultIterator";

    static std::uint32_t key(const ST4_FEATURE_RESULTS& record) { return record.ulFeatResNum; }
    static void setKey(ST4_FEATURE_RESULTS& record, std::uint32_t key) { record.ulFeatResNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_FEATURE_RESULTS& found, const ST4_FEATURE_RESULTS& search)
    {
        switch (key) {
        case ST4_KEY_FEATURE_RES_NUMBER: return found.ulFeatResNum == search.ulFeatResNum;
        case ST4_KEY_FEATURE_RES_APPL_ROLE:
            return found.ulApplNum == search.ulApplNum &&
                   std::strncmp(found.szRole, search.szRole, sizeof found.szRole) == 0;
        case ST4_KEY_APPL_TIME: return found.ulApplNum == search.ulApplNum && found.dTime == search.dTime;
        case ST4_KEY_FEATURE_RES_FEATURE: return found.ulFeatNum == search.ulFeatNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_FEATURE_RESULTS& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_FEATURE_RESULTS& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4FeatureResultIteratorC = ST4TypedRecordIteratorT<ST4FeatureResultRecordTraitsT>;
using ST4FilteredFeatureResultIteratorC =
    ST4FilteredRecordIteratorT<ST4FeatureResultRecordTraitsT, ST4FeatureResultFilterWrapperC>;

}  // namespace ODM
