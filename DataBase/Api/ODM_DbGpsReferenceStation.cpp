/*
 * Carries a reference station's values between the exported handle and its GpsReferenceStationC.
 * Plain numbers and names pass straight through, while the reference system, coordinates and
 * station point are unwrapped on the way in and wrapped again on the way out. GetStationData and
 * SetStationData move the receiver's fields in one call instead of one by one. The family's
 * handles are registered when the library is loaded.
 */
#include "Api/ODM_DbGpsReferenceStation.h"

#include "Api/ODM_DbGpsReferenceStationExtent.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbGpsReferenceStationHandlesEntered = registerKindHandles<DbGpsReferenceStationKindT>();

}  // namespace

DbGpsReferenceStationC* DbGpsReferenceStationC::Clone() const
{
    // The qualified name reaches the base's copy; a plain Clone() would call this function again
    // without end.
    return DbRecordT::Clone();
}

DbGpsReferenceStationC* DbGpsReferenceStationC::CreateGpsReferenceStation(DbDatabaseC* database)
{
    return create(database);
}

DbGpsReferenceStationC* DbGpsReferenceStationC::CreateGpsReferenceStation(DbDatabaseC* database,
                                                                          DbGpsReferenceStationC* source)
{
    // A station point of another job does not stop this copy, whereas an assignment between the
    // same stations is refused with 20015.
    return create(database, source);
}

void DbGpsReferenceStationC::SetReferenceId(unsigned short referenceId)
{
    GetImpl()->setReferenceId(referenceId);
}

unsigned short DbGpsReferenceStationC::GetReferenceId() const
{
    return GetImpl()->getReferenceId();
}

void DbGpsReferenceStationC::SetReferencePositionType(ReferencePositionTypeT type)
{
    GetImpl()->setReferencePositionType(type);
}

DbGpsReferenceStationC::ReferencePositionTypeT DbGpsReferenceStationC::GetReferencePositionType() const
{
    return GetImpl()->getReferencePositionType();
}

void DbGpsReferenceStationC::SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs)
{
    GetImpl()->setCoordinateReferenceSystem(*crs.GetImpl());
}

SDI::CoordinateReferenceSystemC DbGpsReferenceStationC::GetCoordinateReferenceSystem() const
{
    // The handle gets a new copy, so changing the result does not reach the station.
    return SDI::CoordinateReferenceSystemC(new CoordinateReferenceSystemC(GetImpl()->getCoordinateReferenceSystem()));
}

void DbGpsReferenceStationC::SetCoordinates(const SDI::CoordinatePointC& coordinates)
{
    GetImpl()->setCoordinates(*coordinates.GetImpl());
}

SDI::CoordinatePointC DbGpsReferenceStationC::GetCoordinates() const
{
    // This is a copy as well: a changed position takes effect only when it is handed back to
    // SetCoordinates.
    return SDI::CoordinatePointC(new CoordinatePointC(GetImpl()->getCoordinates()));
}

void DbGpsReferenceStationC::SetAntennaHeight(float height)
{
    GetImpl()->setAntennaHeight(height);
}

float DbGpsReferenceStationC::GetAntennaHeight() const
{
    return GetImpl()->getAntennaHeight();
}

void DbGpsReferenceStationC::SetHorizontalAntennaOffset(float offset)
{
    GetImpl()->setHorizontalAntennaOffset(offset);
}

float DbGpsReferenceStationC::GetHorizontalAntennaOffset() const
{
    return GetImpl()->getHorizontalAntennaOffset();
}

void DbGpsReferenceStationC::SetAntennaName(const char16_t* name)
{
    GetImpl()->setAntennaName(name);
}

const char16_t* DbGpsReferenceStationC::GetAntennaName() const
{
    return GetImpl()->getAntennaName();
}

void DbGpsReferenceStationC::SetAntennaType(unsigned char type)
{
    GetImpl()->setAntennaType(type);
}

unsigned char DbGpsReferenceStationC::GetAntennaType() const
{
    return GetImpl()->getAntennaType();
}

void DbGpsReferenceStationC::SetAntennaMeasType(unsigned char type)
{
    GetImpl()->setAntennaMeasType(type);
}

unsigned char DbGpsReferenceStationC::GetAntennaMeasType() const
{
    return GetImpl()->getAntennaMeasType();
}

void DbGpsReferenceStationC::ModifyStatus(unsigned short bitsToSet, unsigned short bitsToClear)
{
    // Clearing comes last, so a bit named in both arguments ends up 0: status 1 with 6 to set and
    // 4 to clear becomes 7, then 3.
    GetImpl()->modifyStatus(bitsToSet, bitsToClear);
}

unsigned short DbGpsReferenceStationC::GetStatus() const
{
    return GetImpl()->getStatus();
}

void DbGpsReferenceStationC::SetMeasuringPoint(ReferencePositionTypeT point)
{
    // The measuring point has the same enumeration type as the reference position type, so the
    // compiler does not notice when the two are exchanged.
    GetImpl()->setMeasuringPoint(point);
}

DbGpsReferenceStationC::ReferencePositionTypeT DbGpsReferenceStationC::GetMeasuringPoint() const
{
    return GetImpl()->getMeasuringPoint();
}

void DbGpsReferenceStationC::SetStationPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setStationPoint(point.GetReference());
}

DbTechnicalPointRefC DbGpsReferenceStationC::GetStationPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getStationPoint());
}

void DbGpsReferenceStationC::GetStationData(SDI::GPSRefStationDataC& out) const
{
    // A reused object keeps its earlier horizontal offset; GetHorizontalAntennaOffset supplies the
    // station's value.
    GetImpl()->getStationData(out);
}

void DbGpsReferenceStationC::SetStationData(const SDI::GPSRefStationDataC& data)
{
    // Data filled by GetStationData does not carry the station's horizontal offset, yet every
    // field is taken here, so set the offset in the data before handing it back or the station's
    // own value is overwritten.
    GetImpl()->setStationData(data);
}

}  // namespace ODM
