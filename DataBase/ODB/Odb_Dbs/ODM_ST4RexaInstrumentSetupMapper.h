#pragma once
// The class mapper of total-station set-ups: one set-up record each, keyed
// by the set-up's unique id, with the unique ids of its instrument info and
// of its station, source-station and back-side technical points (0 for
// none), the set-up values and the modification time. The status keeps its
// low 8 bits, the method and the three data sources one byte each. The
// record has no variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupIterator.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"

#include <memory>

namespace ODM {

class ST4RexaInstrumentSetupMapperC
    : public ST4RecordMapperT<ST4RexaInstrumentSetupMapperC, ST4_INSTRUMENT_SETUP> {
public:
    using ObjectT = RexaInstrumentSetupC;
    using RecordT = ST4_INSTRUMENT_SETUP;
    using TraitsT = ST4RexaInstrumentSetupRecordTraitsT;
    // A set-up record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_RexaInstrumentSetup;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_INSTRSETUP_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupMapper";
    static constexpr const char* c_iteratorImplName = "ST4RexaInstrumentSetupIteratorImplC";
    static constexpr const char* c_extentName = "ST4RexaInstrumentSetupExtentImplC";

    explicit ST4RexaInstrumentSetupMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every set-up record on standard output (nothing without
    // an open job).
    void printDBG() override;

    // Fills `record` (zeroed first) from the set-up, whose references are
    // synchronised first.
    static void objectToRecord(RexaInstrumentSetupC& setup, ST4_INSTRUMENT_SETUP& record, BlobsT& blobs);
    // A new set-up (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<RexaInstrumentSetupC> recordToObject(const ST4_INSTRUMENT_SETUP& record,
                                                                       const ObjectIdC& id);
};

}  // namespace ODM
