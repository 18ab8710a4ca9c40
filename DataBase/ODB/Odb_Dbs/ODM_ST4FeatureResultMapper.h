#pragma once
// The class mapper of feature results: one feature result record each,
// keyed by the result's unique id. The application and the feature are
// stored as the unique ids they refer to (0 for none), the role name as
// its narrow text of at most 16 characters, the generic feature result
// data in its serialized form as the record's variable-length part.
//
// Reading finds the record with the feature result filter switched off,
// so that no selection's filter hides it.
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4FeatureResultMapperC : public ST4RecordMapperT<ST4FeatureResultMapperC, ST4_FEATURE_RESULTS> {
public:
    using ObjectT = FeatureResultC;
    using RecordT = ST4_FEATURE_RESULTS;
    using TraitsT = ST4FeatureResultRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> data;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_FeatureResult;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_FEATURE_RES_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureResultMapper";
    static constexpr const char* c_iteratorImplName = "ST4FeatureResultIteratorImplC";
    static constexpr const char* c_extentName = "ST4FeatureResultExtentImplC";

    explicit ST4FeatureResultMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every feature result record on standard output (nothing
    // without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the result, whose references are
    // synchronised first; 20027 for a role name over 16 characters, before
    // anything else.
    static void objectToRecord(FeatureResultC& result, ST4_FEATURE_RESULTS& record, BlobsT& blobs);
    // A new feature result (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<FeatureResultC> recordToObject(const ST4_FEATURE_RESULTS& record,
                                                                 const ObjectIdC& id);
    [[nodiscard]] static short switchFilterOff(short handle) { return ST4_SetFeatureResultFilterActive(handle, 0); }
};

}  // namespace ODM
