#pragma once
// The record iterators of total-station measurement records: by unique id
// (the storage order), result technical point, or application and time
// stamp; the plain one clears the project's measurement filter before each
// step, the filtered one puts the selection's filter on it.
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4RexaMeasurementRecordTraitsT {
    using RecordT = ST4_REXA_MEASUREMENT;
    static constexpr ST4_RECTYPE c_recordType = ST4RexaMeasurementFilterWrapperC::c_recordType;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaMeasurementIterator";

    static std::uint32_t key(const ST4_REXA_MEASUREMENT& record) { return record.ulMeasNum; }
    static void setKey(ST4_REXA_MEASUREMENT& record, std::uint32_t key) { record.ulMeasNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_REXA_MEASUREMENT& found, const ST4_REXA_MEASUREMENT& search)
    {
        switch (key) {
        case ST4_KEY_REXAMEAS_NUMBER: return found.ulMeasNum == search.ulMeasNum;
        case ST4_KEY_REXAMEAS_POINT: return found.ulTPntNum == search.ulTPntNum;
        case ST4_KEY_APPL_TIME: return found.ulApplNum == search.ulApplNum && found.dTime == search.dTime;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_REXA_MEASUREMENT& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_REXA_MEASUREMENT& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4RexaMeasurementIteratorC = ST4TypedRecordIteratorT<ST4RexaMeasurementRecordTraitsT>;
using ST4FilteredRexaMeasurementIteratorC =
    ST4FilteredRecordIteratorT<ST4RexaMeasurementRecordTraitsT, ST4RexaMeasurementFilterWrapperC>;

}  // namespace ODM
