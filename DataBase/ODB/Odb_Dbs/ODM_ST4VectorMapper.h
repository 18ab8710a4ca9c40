#pragma once
// The class mapper of vectors: one vector record each, keyed by the
// vector's unique id. The base and end points are stored as the unique ids
// of their technical points (0 for none; the points are never loaded), the
// vector id as UTF-8 of at most 48 bytes, the modes, kinds and the
// bearing's first value as their low bytes, the bearing's second value as
// 1 when it is not 0. Whether the vector has a horizontal distance is
// written for other readers and follows from the mode when read. The
// record has no variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4VectorIterator.h"
#include "ODB/Odb_Ool/ODM_Vector.h"

#include <memory>

namespace ODM {

class ST4VectorMapperC : public ST4RecordMapperT<ST4VectorMapperC, ST4_VECTOR> {
public:
    using ObjectT = VectorC;
    using RecordT = ST4_VECTOR;
    using TraitsT = ST4VectorRecordTraitsT;
    // A vector record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_Vector;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_VECTOR_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4VectorMapper";
    static constexpr const char* c_iteratorImplName = "ST4VectorIteratorImplC";
    static constexpr const char* c_extentName = "ST4VectorExtentImplC";

    explicit ST4VectorMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every vector record on standard output (nothing without
    // an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the vector, whose point references
    // are synchronised first; 20027 for a vector id over 48 UTF-8 bytes,
    // before anything else.
    static void objectToRecord(VectorC& vector, ST4_VECTOR& record, BlobsT& blobs);
    // A new vector (owned by the caller, clean) of `id`: 20027 for a stored
    // id over 16 characters, 30009 for one that is not UTF-8.
    [[nodiscard]] std::unique_ptr<VectorC> recordToObject(const ST4_VECTOR& record, const ObjectIdC& id);
};

}  // namespace ODM
