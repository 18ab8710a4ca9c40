#pragma once
// The class mapper of code attribute instances: one attribute instance
// record each, keyed by its unique id; the code instance and the attribute
// descriptor as the unique ids they refer to, and the value in its
// serialized form as the record's variable-length part (none for an empty
// value).
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4CodeAttributeInstanceMapperC
    : public ST4RecordMapperT<ST4CodeAttributeInstanceMapperC, ST4_ATTRIB_INSTANCE> {
public:
    using ObjectT = CodeAttributeInstanceC;
    using RecordT = ST4_ATTRIB_INSTANCE;
    using TraitsT = ST4CodeAttributeInstanceRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> value;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_CodeAttributeInstance;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_ATTRINST_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceMapper";
    static constexpr const char* c_iteratorImplName = "ST4CodeAttributeInstanceIteratorImplC";
    static constexpr const char* c_extentName = "ST4CodeAttributeInstanceExtentImplC";

    explicit ST4CodeAttributeInstanceMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the attribute instance, whose
    // references are synchronised first; a serialized value over 65535
    // bytes is 20029.
    static void objectToRecord(CodeAttributeInstanceC& instance, ST4_ATTRIB_INSTANCE& record, BlobsT& blobs);
    // A new attribute instance (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<CodeAttributeInstanceC> recordToObject(const ST4_ATTRIB_INSTANCE& record,
                                                                         const ObjectIdC& id);
};

}  // namespace ODM
