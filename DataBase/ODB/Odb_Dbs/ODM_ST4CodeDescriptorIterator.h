#pragma once
// The record iterators of code descriptor records: by unique id (the
// storage order), code id, description, last usage time, shortcut or code
// group; the filtered one puts the selection's code descriptor filter on
// the project before each step.
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterWrapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4CodeDescriptorRecordTraitsT {
    using RecordT = ST4_CODE_DESCRIPTOR;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeDescriptorIterator";

    static std::uint32_t key(const ST4_CODE_DESCRIPTOR& record) { return record.ulCodeDescrNum; }
    static void setKey(ST4_CODE_DESCRIPTOR& record, std::uint32_t key) { record.ulCodeDescrNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_CODE_DESCRIPTOR& found, const ST4_CODE_DESCRIPTOR& search)
    {
        switch (key) {
        case ST4_KEY_CODEDESCR_NUMBER: return found.ulCodeDescrNum == search.ulCodeDescrNum;
        case ST4_KEY_CODEDESCR_CODE: return std::strcmp(found.szCodeId, search.szCodeId) == 0;
        case ST4_KEY_CODEDESCR_DESCRIPTION: return std::strcmp(found.szDescription, search.szDescription) == 0;
        case ST4_KEY_CODEDESCR_USAGE_TIME: return found.dUsageTime == search.dUsageTime;
        case ST4_KEY_CODEDESCR_SHORTCUT: return found.ulShortcut == search.ulShortcut;
        case ST4_KEY_CODEDESCR_GROUP: return found.ulGroupNum == search.ulGroupNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_CODE_DESCRIPTOR& /*record*/) { return false; }
    static void clearBlobs(ST4_CODE_DESCRIPTOR& /*record*/) {}
};

using ST4CodeDescriptorIteratorC = ST4TypedRecordIteratorT<ST4CodeDescriptorRecordTraitsT>;
using ST4FilteredCodeDescriptorIteratorC =
    ST4FilteredRecordIteratorT<ST4CodeDescriptorRecordTraitsT, ST4CodeDescriptorFilterWrapperC>;

}  // namespace ODM
