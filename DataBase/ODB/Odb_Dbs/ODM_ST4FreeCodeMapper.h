#pragma once
// The class mapper of free codes: one free code record each, keyed by the
// free code's unique id; the creator application as the unique id it
// refers to (0 for none) and the time stamp. The record has no text and no
// variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4FreeCodeIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"

#include <memory>

namespace ODM {

class ST4FreeCodeMapperC : public ST4RecordMapperT<ST4FreeCodeMapperC, ST4_FREECODE> {
public:
    using ObjectT = FreeCodeC;
    using RecordT = ST4_FREECODE;
    using TraitsT = ST4FreeCodeRecordTraitsT;
    // A free code record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_FreeCode;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_FREECODE_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FreeCodeMapper";
    static constexpr const char* c_iteratorImplName = "ST4FreeCodeIteratorImplC";
    static constexpr const char* c_extentName = "ST4FreeCodeExtentImplC";

    explicit ST4FreeCodeMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the free code, whose application
    // reference is synchronised first.
    static void objectToRecord(FreeCodeC& freeCode, ST4_FREECODE& record, BlobsT& blobs);
    // A new free code (owned by the caller, clean) of `id` from a record.
    [[nodiscard]] std::unique_ptr<FreeCodeC> recordToObject(const ST4_FREECODE& record, const ObjectIdC& id);
};

}  // namespace ODM
