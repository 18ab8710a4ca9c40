#pragma once
// The record iterator of code attribute descriptor records: by unique id
// (the storage order) or code descriptor. The record layer keeps no filter
// for attribute descriptors; their filters are tested on the loaded objects
// (ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4CodeAttributeDescriptorRecordTraitsT {
    using RecordT = ST4_ATTRIB_DESCRIPTOR;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorIterator";

    static std::uint32_t key(const ST4_ATTRIB_DESCRIPTOR& record) { return record.ulAttrDescrNum; }
    static void setKey(ST4_ATTRIB_DESCRIPTOR& record, std::uint32_t key) { record.ulAttrDescrNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_ATTRIB_DESCRIPTOR& found, const ST4_ATTRIB_DESCRIPTOR& search)
    {
        switch (key) {
        case ST4_KEY_ATTRDESCR_NUMBER: return found.ulAttrDescrNum == search.ulAttrDescrNum;
        case ST4_KEY_ATTRDESCR_CODEDESCR: return found.ulCodeDescrNum == search.ulCodeDescrNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_ATTRIB_DESCRIPTOR& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_ATTRIB_DESCRIPTOR& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4CodeAttributeDescriptorIteratorC = ST4TypedRecordIteratorT<ST4CodeAttributeDescriptorRecordTraitsT>;

}  // namespace ODM
