#pragma once
// The class mapper of code instances: one code instance record each, keyed
// by the instance's unique id; the owner type byte, the status byte, the
// owner and the code descriptor as the unique ids they refer to, and the
// last edit time.
//
// A code instance of an abstract point that the storage has renumbered (a
// technical point sharing its unique id moved to another abstract point)
// is written, and re-attached, with the abstract point's new unique id:
// whenever it is added or rewritten while the storage knows the pair.
#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

#include <memory>

namespace ODM {

class ST4CodeInstanceMapperC : public ST4RecordMapperT<ST4CodeInstanceMapperC, ST4_CODE_INSTANCE> {
public:
    using ObjectT = CodeInstanceC;
    using RecordT = ST4_CODE_INSTANCE;
    using TraitsT = ST4CodeInstanceRecordTraitsT;
    // A code instance record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_CodeInstance;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_CODEINST_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeInstanceMapper";
    static constexpr const char* c_iteratorImplName = "ST4CodeInstanceIteratorImplC";
    static constexpr const char* c_extentName = "ST4CodeInstanceExtentImplC";

    explicit ST4CodeInstanceMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the instance, whose references are
    // synchronised first.
    static void objectToRecord(CodeInstanceC& instance, ST4_CODE_INSTANCE& record, BlobsT& blobs);
    // A new code instance (owned by the caller, clean) of `id`. An owner
    // type outside 1 to 3 reads as no owner.
    [[nodiscard]] std::unique_ptr<CodeInstanceC> recordToObject(const ST4_CODE_INSTANCE& record, const ObjectIdC& id);
    // The owner of an abstract point the storage renumbered becomes the
    // point's new unique id, in the record and the object.
    void beforeStore(CodeInstanceC& instance, ST4_CODE_INSTANCE& record);
};

}  // namespace ODM
