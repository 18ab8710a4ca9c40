#pragma once
// The class mapper of code groups: one code group record each, keyed by the
// group's unique id; the name as UTF-8 of at most 96 bytes and the status
// byte. The record has no variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

#include <memory>

namespace ODM {

class ST4CodeGroupMapperC : public ST4RecordMapperT<ST4CodeGroupMapperC, ST4_CODEGROUP> {
public:
    using ObjectT = CodeGroupC;
    using RecordT = ST4_CODEGROUP;
    using TraitsT = ST4CodeGroupRecordTraitsT;
    // A code group record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_CodeGroup;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_CODEGROUP_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeGroupMapper";
    static constexpr const char* c_iteratorImplName = "ST4CodeGroupIteratorImplC";
    static constexpr const char* c_extentName = "ST4CodeGroupExtentImplC";

    explicit ST4CodeGroupMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first); 20027 for a name over 96 bytes.
    static void objectToRecord(CodeGroupC& group, ST4_CODEGROUP& record, BlobsT& blobs);
    // A new code group (owned by the caller, clean) of `id` from a record.
    [[nodiscard]] static std::unique_ptr<CodeGroupC> recordToObject(const ST4_CODEGROUP& record, const ObjectIdC& id);
};

}  // namespace ODM
