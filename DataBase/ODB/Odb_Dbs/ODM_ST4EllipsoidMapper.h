#pragma once
// The class mapper of ellipsoids: one ellipsoid record each, keyed by the
// ellipsoid's unique id; the name as UTF-8 of at most 96 bytes, the time of
// the last change, the status byte, the semi-major axis and the flattening.
// Ellipsoids also live in the global transformation set of the work
// directory (project handle 0), which is read after making the storage's
// work directory current. Ellipsoids are not dumped by printDBG.
#include "ODB/Odb_Dbs/ODM_ST4EllipsoidIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"

#include <memory>

namespace ODM {

class ST4EllipsoidMapperC : public ST4RecordMapperT<ST4EllipsoidMapperC, ST4_REFELLIPS> {
public:
    using ObjectT = EllipsoidC;
    using RecordT = ST4_REFELLIPS;
    using TraitsT = ST4EllipsoidRecordTraitsT;
    // An ellipsoid record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_Ellipsoid;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_ELLIPSOID_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4EllipsoidMapper";
    static constexpr const char* c_iteratorImplName = "ST4EllipsoidIteratorImplC";
    static constexpr const char* c_extentName = "ST4EllipsoidExtentImplC";

    explicit ST4EllipsoidMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;

    // Fills `record` (zeroed first); 20027 for a name over 96 bytes.
    static void objectToRecord(EllipsoidC& ellipsoid, ST4_REFELLIPS& record, BlobsT& blobs);
    // A new ellipsoid (owned by the caller, clean) of `id` from a record.
    [[nodiscard]] static std::unique_ptr<EllipsoidC> recordToObject(const ST4_REFELLIPS& record, const ObjectIdC& id);
};

}  // namespace ODM
