#pragma once
// The class mapper of geoid models: one geoid model record each, keyed by
// the model's unique id; the time of the last change, the low bytes of the
// datum and system kinds the model's heights refer to, the name as UTF-8
// of at most 96 bytes and the grid file as a narrow text of at most 240
// characters. The record has no variable-length part and refers to nothing.
//
// The byte after the two kinds, where the point records keep the height
// kind, always holds 2; it is never read back.
#include "ODB/Odb_Dbs/ODM_ST4GeoidModelIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"

#include <memory>

namespace ODM {

class ST4GeoidModelMapperC : public ST4RecordMapperT<ST4GeoidModelMapperC, ST4_GEOIDMODEL> {
public:
    using ObjectT = GeoidModelC;
    using RecordT = ST4_GEOIDMODEL;
    using TraitsT = ST4GeoidModelRecordTraitsT;
    // A geoid model record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_GeoidModel;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_GEOID_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4GeoidModelMapper";
    static constexpr const char* c_iteratorImplName = "ST4GeoidModelIteratorImplC";
    static constexpr const char* c_extentName = "ST4GeoidModelExtentImplC";
    // What the third kind byte always holds.
    static constexpr std::uint8_t c_heightKindByte = 2;

    explicit ST4GeoidModelMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;

    // Fills `record` (zeroed first); 20027 for a name over 96 bytes or a
    // file name over 240 characters.
    static void objectToRecord(GeoidModelC& model, ST4_GEOIDMODEL& record, BlobsT& blobs);
    // A new geoid model (owned by the caller, clean) of `id` from a record;
    // 20027 for a name over 32 characters or a file name over 240, 30009
    // for a name that is not UTF-8.
    [[nodiscard]] static std::unique_ptr<GeoidModelC> recordToObject(const ST4_GEOIDMODEL& record,
                                                                     const ObjectIdC& id);
};

}  // namespace ODM
