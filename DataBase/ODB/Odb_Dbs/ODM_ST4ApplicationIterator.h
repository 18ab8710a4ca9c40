#pragma once
// The record iterators of application records: by application number (the
// storage order), application type or creation time; the filtered one puts
// the selection's application filter on the project before each step.
#include "ODB/Odb_Dbs/ODM_ST4ApplicationFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4ApplicationRecordTraitsT {
    using RecordT = ST4_APPLICATION;
    static constexpr ST4_RECTYPE c_recordType = ST4ApplicationFilterWrapperC::c_recordType;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ApplicationIterator";

    static std::uint32_t key(const ST4_APPLICATION& record) { return record.ulApplNum; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_APPLICATION& found, const ST4_APPLICATION& search)
    {
        switch (key) {
        case ST4_KEY_APPL_NUMBER: return found.ulApplNum == search.ulApplNum;
        case ST4_KEY_APPL_TYPE: return found.ulType == search.ulType;
        case ST4_KEY_APPL_CREATION_TIME: return found.dCreateTime == search.dCreateTime;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_APPLICATION& record) { return record.pBlob != nullptr || record.pBlob2 != nullptr; }
    static void clearBlobs(ST4_APPLICATION& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
        record.usBlobLen2 = 0;
        record.pBlob2 = nullptr;
    }
};

using ST4ApplicationIteratorC = ST4TypedRecordIteratorT<ST4ApplicationRecordTraitsT>;
using ST4FilteredApplicationIteratorC =
    ST4FilteredRecordIteratorT<ST4ApplicationRecordTraitsT, ST4ApplicationFilterWrapperC>;

}  // namespace ODM
