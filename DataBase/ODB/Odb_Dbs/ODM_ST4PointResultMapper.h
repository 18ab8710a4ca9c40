#pragma once
// The class mapper of point results: one point result record each, keyed
// by the result's unique id. The application and the technical point are
// stored as the unique ids they refer to (0 for none), the role name as
// its narrow text of at most 16 characters, the generic point result data
// in its serialized form as the record's variable-length part (length 0
// and no buffer without a block).
//
// Reading finds the record with the point result filter switched off, so
// that no selection's filter hides it.
#include "ODB/Odb_Dbs/ODM_ST4PointResultIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4PointResultMapperC : public ST4RecordMapperT<ST4PointResultMapperC, ST4_PNT_RESULTS> {
public:
    using ObjectT = PointResultC;
    using RecordT = ST4_PNT_RESULTS;
    using TraitsT = ST4PointResultRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> data;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_PointResult;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_PNTRES_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4PointResultMapper";
    static constexpr const char* c_iteratorImplName = "ST4PointResultIteratorImplC";
    static constexpr const char* c_extentName = "ST4PointResultExtentImplC";

    explicit ST4PointResultMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every point result record on standard output (nothing
    // without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the result, whose references are
    // synchronised first; 20027 for a role name over 16 characters, before
    // anything else.
    static void objectToRecord(PointResultC& result, ST4_PNT_RESULTS& record, BlobsT& blobs);
    // A new point result (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<PointResultC> recordToObject(const ST4_PNT_RESULTS& record, const ObjectIdC& id);
    [[nodiscard]] static short switchFilterOff(short handle) { return ST4_SetPntResFilterActive(handle, 0); }
};

}  // namespace ODM
