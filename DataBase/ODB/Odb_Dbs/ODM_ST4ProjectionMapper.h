#pragma once
// The class mapper of map projections: one projection record each, keyed by
// the projection's unique id; the name as UTF-8 of at most 96 bytes, the
// modification time, the status byte, the projection kind and its parameter
// block in the kind's layout (doubles as the block holds them, the 16- and
// 8-bit fields the low bits of the block's values, the rest of the area
// zero). Projections also live in the global transformation set of the work
// directory (project handle 0), which is read after making the storage's
// work directory current.
#include "ODB/Odb_Dbs/ODM_ST4ProjectionIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_Projection.h"

#include <memory>

namespace ODM {

class ST4ProjectionMapperC : public ST4RecordMapperT<ST4ProjectionMapperC, ST4_MAPPRJ> {
public:
    using ObjectT = ProjectionC;
    using RecordT = ST4_MAPPRJ;
    using TraitsT = ST4ProjectionRecordTraitsT;
    // A projection record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_Projection;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_MAPPRJ_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ProjectionMapper";
    static constexpr const char* c_iteratorImplName = "ST4ProjectionIteratorImplC";
    static constexpr const char* c_extentName = "ST4ProjectionExtentImplC";

    explicit ST4ProjectionMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // Projections are not dumped: a line that says so.
    void printDBG() override;

    // Fills `record` (every byte zeroed first): 20027 for a name over 96
    // bytes, 20006 for a block of no known kind.
    static void objectToRecord(ProjectionC& projection, ST4_MAPPRJ& record, BlobsT& blobs);
    // A new projection (owned by the caller, clean) of `id` from a record:
    // 20006 for a kind outside 0 to 11 or a rectify byte other than 0 and 1.
    [[nodiscard]] static std::unique_ptr<ProjectionC> recordToObject(const ST4_MAPPRJ& record, const ObjectIdC& id);
};

}  // namespace ODM
