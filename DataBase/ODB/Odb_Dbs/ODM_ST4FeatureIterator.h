#pragma once
// The record iterators of feature records: by unique id, feature id,
// creation or modification time, creator application and creation time,
// geometry type, feature type and id, or in the spatial order of the
// feature quadtree (the spatial key, answered under the filter's rectangle
// or distance point); the filtered one puts the selection's feature filter
// on the project before each step. A feature record owns its geometry part
// and is copied with it; the storage's cache keeps a copy of its own, parts
// included.
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4FeatureRecordTraitsT {
    using RecordT = ST4_FEATURE;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr ST4_KEYTYPE c_spatialKey = ST4_KEY_AREA;
    static constexpr bool c_cacheCopiesBlobs = true;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureIterator";

    static std::uint32_t key(const ST4_FEATURE& record) { return record.ulFeatNum; }
    static void setKey(ST4_FEATURE& record, std::uint32_t key) { record.ulFeatNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_FEATURE& found, const ST4_FEATURE& search)
    {
        const auto sameId = [&] { return std::strncmp(found.szFeatId, search.szFeatId, sizeof found.szFeatId) == 0; };
        switch (key) {
        case ST4_KEY_FEATURE_NUMBER: return found.ulFeatNum == search.ulFeatNum;
        case ST4_KEY_FEATURE_ID: return sameId();
        case ST4_KEY_FEATURE_TIME: return found.dTime == search.dTime;
        case ST4_KEY_FEATURE_TIME2: return found.dTime2 == search.dTime2;
        case ST4_KEY_FEATURE_APPL_TIME: return found.ulApplNum == search.ulApplNum && found.dTime == search.dTime;
        case ST4_KEY_FEATURE_TYPE_ID:
            return found.ulRef2 == search.ulRef2 && found.ucFeatType == search.ucFeatType && sameId();
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_FEATURE& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_FEATURE& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
    // The plain part alone, with an empty geometry part.
    static ST4_FEATURE withoutBlobs(const ST4_FEATURE& record)
    {
        ST4_FEATURE copy;
        copy.record() = record.record();
        clearBlobs(copy);
        return copy;
    }
};

using ST4FeatureIteratorC = ST4TypedRecordIteratorT<ST4FeatureRecordTraitsT>;
using ST4FilteredFeatureIteratorC = ST4FilteredRecordIteratorT<ST4FeatureRecordTraitsT, ST4FeatureFilterWrapperC>;

}  // namespace ODM
