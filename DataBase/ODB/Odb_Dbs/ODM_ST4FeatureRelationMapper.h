#pragma once
// The class mapper of feature relations: one feature relation record each,
// keyed by the relation's unique id. Parent and child feature are stored as
// the unique ids they refer to (0 for none), with the child's sequence
// number and role flags; the generic result block in its serialized form
// is the record's variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4FeatureRelationMapperC : public ST4RecordMapperT<ST4FeatureRelationMapperC, ST4_FEATURERELATION> {
public:
    using ObjectT = FeatureRelationC;
    using RecordT = ST4_FEATURERELATION;
    using TraitsT = ST4FeatureRelationRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> block;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_FeatureRelation;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_FEATURE_REL_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureRelationMapper";
    static constexpr const char* c_iteratorImplName = "ST4FeatureRelationIteratorImplC";
    static constexpr const char* c_extentName = "ST4FeatureRelationExtentImplC";

    explicit ST4FeatureRelationMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every feature relation record on standard output
    // (nothing without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the relation, whose references are
    // synchronised first.
    static void objectToRecord(FeatureRelationC& relation, ST4_FEATURERELATION& record, BlobsT& blobs);
    // A new feature relation (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<FeatureRelationC> recordToObject(const ST4_FEATURERELATION& record,
                                                                   const ObjectIdC& id);
};

}  // namespace ODM
