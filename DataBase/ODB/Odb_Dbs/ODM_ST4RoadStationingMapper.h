#pragma once
// The class mapper of road stationings: one 28-byte record each, keyed by
// the stationing's unique id, its centerline and polyline stored as the
// unique ids of their features (0 for none) and read back as references to
// features. Every value that fits its field is kept both ways; the record
// has no variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationingIterator.h"
#include "ODB/Odb_Ool/ODM_RoadStationing.h"

#include <memory>

namespace ODM {

class ST4RoadStationingMapperC : public ST4RecordMapperT<ST4RoadStationingMapperC, ST4_ROAD_STATIONING> {
public:
    using ObjectT = RoadStationingC;
    using RecordT = ST4_ROAD_STATIONING;
    using TraitsT = ST4RoadStationingRecordTraitsT;
    // A stationing record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_RoadStationing;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_ROADSTAT_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4RoadStationingMapper";
    static constexpr const char* c_iteratorImplName = "ST4RoadStationingIteratorImplC";
    static constexpr const char* c_extentName = "ST4RoadStationingExtentImplC";

    explicit ST4RoadStationingMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every stationing record on standard output (nothing
    // without an open job); it shows the station from, not the station to.
    void printDBG() override;

    // Fills `record` (every byte zeroed first) from the stationing, whose
    // references are synchronised first.
    static void objectToRecord(RoadStationingC& stationing, ST4_ROAD_STATIONING& record, BlobsT& blobs);
    // A new stationing (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<RoadStationingC> recordToObject(const ST4_ROAD_STATIONING& record,
                                                                  const ObjectIdC& id);
};

}  // namespace ODM
