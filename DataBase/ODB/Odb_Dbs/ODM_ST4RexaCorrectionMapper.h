#pragma once
// The class mapper of total-station correction sets: one correction record
// each, keyed by the set's unique id, with the correction values, the low
// 16 bits of the correction flags and the set's modification time. The
// record has no variable-length part and no reference.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaCorrectionIterator.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"

#include <memory>

namespace ODM {

class ST4RexaCorrectionMapperC : public ST4RecordMapperT<ST4RexaCorrectionMapperC, ST4_REXA_CORRECTION> {
public:
    using ObjectT = RexaCorrectionC;
    using RecordT = ST4_REXA_CORRECTION;
    using TraitsT = ST4RexaCorrectionRecordTraitsT;
    // A correction record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_RexaCorrection;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_REXACORR_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaCorrectionMapper";
    static constexpr const char* c_iteratorImplName = "ST4RexaCorrectionIteratorImplC";
    static constexpr const char* c_extentName = "ST4RexaCorrectionExtentImplC";

    explicit ST4RexaCorrectionMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every correction record on standard output (nothing
    // without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the correction set.
    static void objectToRecord(RexaCorrectionC& correction, ST4_REXA_CORRECTION& record, BlobsT& blobs);
    // A new correction set (owned by the caller, clean) of `id`.
    [[nodiscard]] static std::unique_ptr<RexaCorrectionC> recordToObject(const ST4_REXA_CORRECTION& record,
                                                                         const ObjectIdC& id);
};

}  // namespace ODM
