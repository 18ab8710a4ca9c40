#pragma once
// The class mapper of total-station calibrations: one calibration record
// each, keyed by the calibration's unique id, with the unique id of its
// instrument info (0 for none) and the eight calibration values. The record
// has no variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaCalibrationIterator.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"

#include <memory>

namespace ODM {

class ST4RexaCalibrationMapperC : public ST4RecordMapperT<ST4RexaCalibrationMapperC, ST4_REXA_CALIBRATION> {
public:
    using ObjectT = RexaCalibrationC;
    using RecordT = ST4_REXA_CALIBRATION;
    using TraitsT = ST4RexaCalibrationRecordTraitsT;
    // A calibration record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_RexaCalibration;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_REXACALIB_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaCalibrationMapper";
    static constexpr const char* c_iteratorImplName = "ST4RexaCalibrationIteratorImplC";
    static constexpr const char* c_extentName = "ST4RexaCalibrationExtentImplC";

    explicit ST4RexaCalibrationMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every calibration record on standard output (nothing
    // without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the calibration, whose reference is
    // synchronised first.
    static void objectToRecord(RexaCalibrationC& calibration, ST4_REXA_CALIBRATION& record, BlobsT& blobs);
    // A new calibration (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<RexaCalibrationC> recordToObject(const ST4_REXA_CALIBRATION& record,
                                                                   const ObjectIdC& id);
};

}  // namespace ODM
