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
#include "ODB/Odb_Dbs/ODM_ST4FeatureIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"

#include <cstdint>
#include <memory>

namespace ODM {

class FeatureC;

class ST4FeatureMapperC : public ST4RecordMapperT<ST4FeatureMapperC, ST4_FEATURE> {
public:
    using ObjectT = FeatureC;
    using RecordT = ST4_FEATURE;
    using TraitsT = ST4FeatureRecordTraitsT;
    // The variable part objectToRecord allocated; the record points into it.
    using BlobsT = std::unique_ptr<std::uint8_t[]>;
    static constexpr DomainClassIDEnumT c_classId = DCI_Feature;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_FEATURE_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureMapper";
    static constexpr const char* c_iteratorImplName = "ST4FeatureIteratorImplC";

    explicit ST4FeatureMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (made empty first) from the feature, whose references
    // are synchronised first; `blob` holds the record's variable part.
    // 20013 for a geometry the record does not take, 20027 for a feature id
    // over 48 bytes.
    static void objectToRecord(FeatureC& feature, ST4_FEATURE& record, BlobsT& blob);
    // A new feature (owned by the caller, clean) of `id` from a record.
    // 20013 for a geometry part that cannot be read.
    [[nodiscard]] std::unique_ptr<FeatureC> recordToObject(ST4_FEATURE& record, const ObjectIdC& id);
    [[nodiscard]] static short switchFilterOff(short handle) { return ST4_SetFeatureFilterActive(handle, 0); }
};

}  // namespace ODM
