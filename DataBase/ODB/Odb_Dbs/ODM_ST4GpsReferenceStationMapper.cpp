/*
 * Maps reference stations to fixed-size records and back, and creates their extent. Writing
 * converts the antenna name first, then synchronises the references and copies the position with
 * its coordinate system field by field. Reading rebuilds these parts as separate values and passes
 * them to one constructor, whose argument order differs from the record's in several places.
 */
#include "ODB/Odb_Dbs/ODM_ST4GpsReferenceStationMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4GpsReferenceStationExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

namespace ODM {

namespace {

// Three bytes for each character, the most UTF-8 needs within the basic plane.
constexpr unsigned int kAntennaNameBytes = 3 * GpsReferenceStationC::MAX_LEN_ANTENNA_NAME;

const ST4StorageC::MapperEntryT<ST4GpsReferenceStationMapperC> kGpsReferenceStationMapperEntry(DCI_GpsReferenceStation);

}  // namespace

ExtentImplI* ST4GpsReferenceStationMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4GpsReferenceStationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4GpsReferenceStationMapperC::objectToRecord(GpsReferenceStationC& station, ST4_GPS_REFERENCESTATION& record,
                                                   BlobsT& /*blobs*/)
{
    record = ST4_GPS_REFERENCESTATION{};
    putUtf8Field(WStringC<GpsReferenceStationC::MAX_LEN_ANTENNA_NAME>(station.getAntennaName()), record.szText,
                 kAntennaNameBytes, c_source, __LINE__);
    // Has to come before the station point's id is taken from its reference below.
    station.sync_references();
    const CoordinateReferenceSystemC crs = station.getCoordinateReferenceSystem();
    const CoordinatePointC coordinates = station.getCoordinates();
    record.ulRefStatNum = station.get_unique_id();
    record.ulAttr1 = station.getStationPoint().get_object_id().get_unique_id();
    record.usAttr2 = station.getStatus();
    record.ucAttr3 = std::uint8_t(station.getReferencePositionType());
    record.usStationId = station.getReferenceId();
    // Byte order is datum, system, height; recordToObject() relies on these positions, so both
    // methods must change together.
    record.aucAttr4[0] = std::uint8_t(crs.getDatumKind());
    record.aucAttr4[1] = std::uint8_t(crs.getSystemKind());
    record.aucAttr4[2] = std::uint8_t(crs.getHeightKind());
    record.adXYZ[0] = coordinates.getOrd1();
    record.adXYZ[1] = coordinates.getOrd2();
    record.adXYZ[2] = coordinates.getOrd3();
    // A second value of the position type: ucAttr3 holds the type of the reference position, this
    // one the measuring point.
    record.ucAttr5 = std::uint8_t(station.getMeasuringPoint());
    record.fValue6 = station.getAntennaHeight();
    record.fValue7 = station.getHorizontalAntennaOffset();
    record.ucAttr8 = station.getAntennaMeasType();
    record.ucAttr9 = station.getAntennaType();
}

std::unique_ptr<GpsReferenceStationC> ST4GpsReferenceStationMapperC::recordToObject(
    const ST4_GPS_REFERENCESTATION& record, const ObjectIdC& id)
{
    // Built whatever the number is, so a stored 0 yields a reference with object number 0.
    const d_RefC<TechnicalPointC> stationPoint(
        ObjectIdC(m_storage.getDatabaseRef(), DCI_TechnicalPoint, record.ulAttr1));
    const auto antennaName = getUtf8Field<GpsReferenceStationC::MAX_LEN_ANTENNA_NAME>(
        record.szText, sizeof record.szText, c_source, __LINE__);
    // System comes first in this constructor, so byte 1 is passed ahead of byte 0.
    const CoordinateReferenceSystemC crs(CoordinateReferenceSystemC::CoordSystemKindT(record.aucAttr4[1]),
                                         CoordinateReferenceSystemC::GeodeticDatumKindT(record.aucAttr4[0]),
                                         CoordinateReferenceSystemC::HeightKindT(record.aucAttr4[2]));
    const CoordinatePointC coordinates(record.adXYZ[0], record.adXYZ[1], record.adXYZ[2]);
    using PositionTypeT = GpsReferenceStationC::ReferencePositionTypeT;
    // The antenna type (ucAttr9) goes before the measurement type (ucAttr8), against their order
    // in the record; swapping them would compile unnoticed if both have the same type. Of the
    // status only the low byte is passed on: 0x0103 arrives as 0x03.
    return std::make_unique<GpsReferenceStationC>(
        id, record.usStationId, PositionTypeT(record.ucAttr3), crs, coordinates, record.fValue6, record.fValue7,
        antennaName.wcstr(), record.ucAttr9, record.ucAttr8, std::uint8_t(record.usAttr2 & 0xFFu),
        PositionTypeT(record.ucAttr5), stationPoint);
}

}  // namespace ODM
