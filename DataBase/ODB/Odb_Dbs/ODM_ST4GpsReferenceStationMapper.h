#pragma once
// The class mapper of GNSS reference stations: one reference station record
// each, keyed by the station's unique id. The station point is stored as
// the unique id of its technical point (0 for none; the point is never
// loaded), the status byte as the low byte of a 16-bit word, the reference
// system as its three kinds' low bytes, the antenna name as UTF-8 of at
// most 90 bytes. The record has no variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4GpsReferenceStationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"

#include <memory>

namespace ODM {

class ST4GpsReferenceStationMapperC
    : public ST4RecordMapperT<ST4GpsReferenceStationMapperC, ST4_GPS_REFERENCESTATION> {
public:
    using ObjectT = GpsReferenceStationC;
    using RecordT = ST4_GPS_REFERENCESTATION;
    using TraitsT = ST4GpsReferenceStationRecordTraitsT;
    // A reference station record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_GpsReferenceStation;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_REFSTATION_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4GpsReferenceStationMapper";
    static constexpr const char* c_iteratorImplName = "ST4GpsReferenceStationIteratorImplC";
    static constexpr const char* c_extentName = "ST4GpsReferenceStationExtentImplC";

    explicit ST4GpsReferenceStationMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // Reference stations print no table.
    void printDBG() override {}

    // Fills `record` (zeroed first) from the station, whose station point
    // reference is synchronised first; 20027 for an antenna name over 90
    // bytes.
    static void objectToRecord(GpsReferenceStationC& station, ST4_GPS_REFERENCESTATION& record, BlobsT& blobs);
    // A new reference station (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<GpsReferenceStationC> recordToObject(const ST4_GPS_REFERENCESTATION& record,
                                                                       const ObjectIdC& id);
};

}  // namespace ODM
