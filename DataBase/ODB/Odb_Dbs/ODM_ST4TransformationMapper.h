#pragma once
// The class mapper of transformations: one transformation record each,
// keyed by the transformation's unique id; the time of the last change,
// the kind and status bytes, the name as UTF-8 of at most 96 bytes and the
// kind's parameters in a 128-byte area (doubles, 16- and 32-bit numbers
// little-endian at fixed offsets, enumerations as their low byte, the two
// parts of a hybrid as the unique ids they refer to). A stored kind above
// the seven known ones is refused (20006) on reading and writing.
//
// Transformations also live in the global transformation set of the work
// directory (project handle 0), which is read after making the storage's
// work directory current.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationIterator.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"

#include <memory>

namespace ODM {

class ST4TransformationMapperC : public ST4RecordMapperT<ST4TransformationMapperC, ST4_TRANSFORM> {
public:
    using ObjectT = TransformationC;
    using RecordT = ST4_TRANSFORM;
    using TraitsT = ST4TransformationRecordTraitsT;
    // A transformation record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_Transformation;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_TRF_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TransformationMapper";
    static constexpr const char* c_iteratorImplName = "ST4TransformationIteratorImplC";
    static constexpr const char* c_extentName = "ST4TransformationExtentImplC";

    explicit ST4TransformationMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the transformation, whose hybrid
    // references are synchronised first; 20027 for a name over 96 bytes.
    static void objectToRecord(TransformationC& transformation, ST4_TRANSFORM& record, BlobsT& blobs);
    // A new transformation (owned by the caller, clean) of `id` from a
    // record: 20027 for a name of over 32 characters, 30009 for one that is
    // not UTF-8, 20006 for an unknown kind.
    [[nodiscard]] std::unique_ptr<TransformationC> recordToObject(const ST4_TRANSFORM& record, const ObjectIdC& id);
};

}  // namespace ODM
