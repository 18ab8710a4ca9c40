#pragma once
// The class mapper of road station equations: one 20-byte record each,
// keyed by the equation's unique id, its centerline stored as the unique id
// of its feature (0 for none) and read back as a reference to a feature.
// Every value that fits its field is kept both ways; the record has no
// variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationEquationIterator.h"
#include "ODB/Odb_Ool/ODM_RoadStationEquation.h"

#include <memory>

namespace ODM {

class ST4RoadStationEquationMapperC
    : public ST4RecordMapperT<ST4RoadStationEquationMapperC, ST4_ROAD_STATION_EQUATION> {
public:
    using ObjectT = RoadStationEquationC;
    using RecordT = ST4_ROAD_STATION_EQUATION;
    using TraitsT = ST4RoadStationEquationRecordTraitsT;
    // A station equation record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_RoadStationEquation;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_ROADEQ_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RoadStationEquationMapper";
    static constexpr const char* c_iteratorImplName = "ST4RoadStationEquationIteratorImplC";
    static constexpr const char* c_extentName = "ST4RoadStationEquationExtentImplC";

    explicit ST4RoadStationEquationMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every station equation record on standard output
    // (nothing without an open job).
    void printDBG() override;

    // Fills `record` (every byte zeroed first) from the equation, whose
    // reference is synchronised first.
    static void objectToRecord(RoadStationEquationC& equation, ST4_ROAD_STATION_EQUATION& record, BlobsT& blobs);
    // A new equation (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<RoadStationEquationC> recordToObject(const ST4_ROAD_STATION_EQUATION& record,
                                                                       const ObjectIdC& id);
};

}  // namespace ODM
