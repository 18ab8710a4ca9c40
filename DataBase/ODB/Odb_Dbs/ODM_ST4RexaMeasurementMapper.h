#pragma once
// The class mapper of total-station measurements: one measurement record
// each, keyed by the measurement's unique id. The application, set-up,
// correction, calibration and result technical point are stored as the
// unique ids they refer to (0 for none), the status unchanged, the
// reflector name as UTF-8 of at most 48 bytes, the purpose and the kinds of
// the measured values as their low byte, and the result block in its
// serialized form as the record's variable-length part.
//
// Reading finds the record with the measurement filter switched off, so
// that no selection's filter hides it. A cached image's result block stays
// the cache's (ODM_ST4StorageCache.h): the object is built from it while
// the entry is held and keeps a block of its own.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4RexaMeasurementMapperC : public ST4RecordMapperT<ST4RexaMeasurementMapperC, ST4_REXA_MEASUREMENT> {
public:
    using ObjectT = RexaMeasurementC;
    using RecordT = ST4_REXA_MEASUREMENT;
    using TraitsT = ST4RexaMeasurementRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> data;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_RexaMeasurement;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_REXAMEAS_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaMeasurementMapper";
    static constexpr const char* c_iteratorImplName = "ST4RexaMeasurementIteratorImplC";
    static constexpr const char* c_extentName = "ST4RexaMeasurementExtentImplC";

    explicit ST4RexaMeasurementMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every measurement record on standard output (nothing
    // without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the measurement, whose references
    // are synchronised first; 20027 for a reflector name over 48 bytes of
    // UTF-8, before anything else.
    static void objectToRecord(RexaMeasurementC& measurement, ST4_REXA_MEASUREMENT& record, BlobsT& blobs);
    // A new measurement (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<RexaMeasurementC> recordToObject(const ST4_REXA_MEASUREMENT& record,
                                                                   const ObjectIdC& id);
    [[nodiscard]] static short switchFilterOff(short handle) { return ST4_SetRexaMeasFilterActive(handle, 0); }
};

}  // namespace ODM
