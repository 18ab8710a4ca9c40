#pragma once
// The class mapper of features: one feature record each, keyed by the
// feature's unique id. The feature id is stored as UTF-8 of at most 48
// bytes, the creator application as its unique id (0 for none), the
// display attributes in their order, the generic result block as the
// record's variable-length part in its serialized form, and the geometry
// (of the types 1, 2, 4, 5, 6 and 15 only) as the record's geometry part,
// which the record layer keeps in the job's feature geometry file.
//
// A loaded feature's block keeps the feature's limit of 4096 bytes.
//
// Reading takes a copy of the record image from the storage's cache when an
// iterator has just read it there, else finds the record with the feature
// filter switched off; the copy's parts are freed after loading.
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4MapperBase.h"

#include <cstdint>
#include <memory>

class ST4_FEATURE;

namespace ODM {

class FeatureC;

class ST4FeatureMapperC : public ST4MapperBaseT<ClassMapperI> {
public:
    explicit ST4FeatureMapperC(ST4StorageC& storage) : ST4MapperBaseT(storage, DCI_Feature) {}

    void insert(d_ObjectC* object) override;
    [[nodiscard]] d_ObjectC* read(const ObjectIdC& id) override;
    void update(d_ObjectC* object) override;
    long remove(const ObjectIdC& id) override;
    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (made empty first) from the feature, whose references
    // are synchronised first; `blob` holds the record's variable part.
    // 20013 for a geometry the record does not take, 20027 for a feature id
    // over 48 bytes.
    static void objectToRecord(FeatureC& feature, ST4_FEATURE& record, std::unique_ptr<std::uint8_t[]>& blob);
    // A new feature (owned by the caller, clean) of `id` from a record.
    // 20013 for a geometry part that cannot be read.
    [[nodiscard]] std::unique_ptr<FeatureC> recordToObject(ST4_FEATURE& record, const ObjectIdC& id);
};

}  // namespace ODM
