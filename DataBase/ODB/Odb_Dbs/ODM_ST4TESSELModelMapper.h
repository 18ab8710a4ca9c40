#pragma once
// The class mapper of TESSEL models: one TESSEL model record each, keyed by
// the model's unique id; the name as UTF-8 of at most 96 bytes, the field
// file and the file it was made from as narrow texts of at most 240
// characters, the low byte of the model kind and the time of the last
// change. The record has no variable-length part and refers to nothing.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TESSELModelIterator.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"

#include <memory>

namespace ODM {

class ST4TESSELModelMapperC : public ST4RecordMapperT<ST4TESSELModelMapperC, ST4_TESSEL> {
public:
    using ObjectT = TESSELModelC;
    using RecordT = ST4_TESSEL;
    using TraitsT = ST4TESSELModelRecordTraitsT;
    // A TESSEL model record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_TESSELModel;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_TESSEL_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TESSELModelMapper";
    static constexpr const char* c_iteratorImplName = "ST4TESSELModelIteratorImplC";
    static constexpr const char* c_extentName = "ST4TESSELModelExtentImplC";

    explicit ST4TESSELModelMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;

    // Fills `record` (zeroed first); 20027 for a name over 96 bytes or a
    // file name over 240 characters.
    static void objectToRecord(TESSELModelC& model, ST4_TESSEL& record, BlobsT& blobs);
    // A new TESSEL model (owned by the caller, clean) of `id` from a record;
    // 20027 for a name over 32 characters or a file name over 240, 30009
    // for a name that is not UTF-8.
    [[nodiscard]] static std::unique_ptr<TESSELModelC> recordToObject(const ST4_TESSEL& record, const ObjectIdC& id);
};

}  // namespace ODM
