/*
 * Keeps the attributes of a GNSS reference station and exchanges them with the receiver's
 * structure in getStationData and setStationData. Single setters go through the inherited assign
 * helpers, whereas setStationData marks the record once and then writes the members directly. The
 * reference to the technical point takes its own path: it is filtered on copying, handed to
 * beginAssignment on assignment, and listed again in release_owned_parts and sync_references. A
 * further reference member would need the same places.
 */
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"

#include "SDI_GPSMeasData.h"

namespace ODM {

namespace {

constexpr const char* kGpsReferenceStationSource = "DataBase/ODB/Odb_Ool/ODM_GpsReferenceStation";

// That is 31 units for 30 characters and a terminator. getStationData bounds its copy by the
// receiver's size and setStationData reads 30 units from that buffer, so a change of either size
// has to stop the build.
static_assert(SDI::GPSRefStationDataImplC::kAntennaDescriptionSize == GpsReferenceStationC::MAX_LEN_ANTENNA_NAME + 1,
              "the receiver's antenna name is the station's with its terminator");

}  // namespace

GpsReferenceStationC::GpsReferenceStationC(const GpsReferenceStationC& other)
    : PersistentObjectT(other),
      m_referenceId(other.m_referenceId),
      m_referencePositionType(other.m_referencePositionType),
      m_crs(other.m_crs),
      m_coordinates(other.m_coordinates),
      m_antennaHeight(other.m_antennaHeight),
      m_horizontalAntennaOffset(other.m_horizontalAntennaOffset),
      m_wstrAntennaName(other.m_wstrAntennaName),
      m_antennaType(other.m_antennaType),
      m_antennaMeasType(other.m_antennaMeasType),
      m_status(other.m_status),
      m_measuringPoint(other.m_measuringPoint),
      m_stationPoint(keptForCopy(other.m_stationPoint))
{
}

// The station point is taken as given, without the keptForCopy step of the copy constructor.
GpsReferenceStationC::GpsReferenceStationC(const ObjectIdC& storedId, uint16_t referenceId,
                                           ReferencePositionTypeT referencePositionType,
                                           const CoordinateReferenceSystemC& crs, const CoordinatePointC& coordinates,
                                           float antennaHeight, float horizontalAntennaOffset,
                                           const char16_t* antennaName, uint8_t antennaType, uint8_t antennaMeasType,
                                           uint8_t status, ReferencePositionTypeT measuringPoint,
                                           const d_RefC<TechnicalPointC>& stationPoint)
    : PersistentObjectT(storedId),
      m_referenceId(referenceId),
      m_referencePositionType(referencePositionType),
      m_crs(crs),
      m_coordinates(coordinates),
      m_antennaHeight(antennaHeight),
      m_horizontalAntennaOffset(horizontalAntennaOffset),
      m_antennaType(antennaType),
      m_antennaMeasType(antennaMeasType),
      m_status(status),
      m_measuringPoint(measuringPoint),
      m_stationPoint(stationPoint)
{
    // Done in the body, after the other members are set; if it raises, no object exists and the
    // destructor does not run.
    takeText(m_wstrAntennaName, antennaName,
             "GpsReferenceStationC::GpsReferenceStationC()\n"
             "String attribute 'm_wstrAntennaName' has max size 'MAX_LEN_ANTENNA_NAME'\n",
             kGpsReferenceStationSource, __LINE__);
}

GpsReferenceStationC& GpsReferenceStationC::operator=(const GpsReferenceStationC& other)
{
    if (&other != this) {
        // The other's station point is passed in before any member is written, so a refusal here
        // leaves the target whole. The copy constructor drops a foreign point instead of raising.
        beginAssignment({&other.m_stationPoint}, kGpsReferenceStationSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_referenceId = other.m_referenceId;
        m_referencePositionType = other.m_referencePositionType;
        m_crs = other.m_crs;
        m_coordinates = other.m_coordinates;
        m_antennaHeight = other.m_antennaHeight;
        m_horizontalAntennaOffset = other.m_horizontalAntennaOffset;
        m_wstrAntennaName = other.m_wstrAntennaName;
        m_antennaType = other.m_antennaType;
        m_antennaMeasType = other.m_antennaMeasType;
        m_status = other.m_status;
        m_measuringPoint = other.m_measuringPoint;
        m_stationPoint = other.m_stationPoint;
    }
    return *this;
}

GpsReferenceStationC::~GpsReferenceStationC()
{
    // Has to run in this destructor, while the station's own members can still be read.
    record_before_image();
}

void GpsReferenceStationC::setReferenceId(uint16_t referenceId)
{
    assignValue(m_referenceId, referenceId);
}

void GpsReferenceStationC::setReferencePositionType(ReferencePositionTypeT type)
{
    assignValue(m_referencePositionType, type);
}

void GpsReferenceStationC::setCoordinateReferenceSystem(const CoordinateReferenceSystemC& crs)
{
    assignValue(m_crs, crs);
}

void GpsReferenceStationC::setCoordinates(const CoordinatePointC& coordinates)
{
    assignValue(m_coordinates, coordinates);
}

void GpsReferenceStationC::setAntennaHeight(float height)
{
    assignValue(m_antennaHeight, height);
}

void GpsReferenceStationC::setHorizontalAntennaOffset(float offset)
{
    assignValue(m_horizontalAntennaOffset, offset);
}

void GpsReferenceStationC::setAntennaName(const char16_t* name)
{
    assignText(m_wstrAntennaName, name,
               "GpsReferenceStationC::setAntennaName()\n"
               "String attribute 'm_wstrAntennaName' has max size 'MAX_LEN_ANTENNA_NAME'\n",
               kGpsReferenceStationSource, __LINE__);
}

void GpsReferenceStationC::setAntennaType(uint8_t type)
{
    assignValue(m_antennaType, type);
}

void GpsReferenceStationC::setAntennaMeasType(uint8_t type)
{
    assignValue(m_antennaMeasType, type);
}

void GpsReferenceStationC::modifyStatus(uint16_t set, uint16_t clear)
{
    // Both masks are cut to 8 bits first: a set mask of 0x0101 acts as 0x01, and 0x0100 becomes 0
    // and sets nothing.
    modifyStatusWord(m_status, static_cast<uint8_t>(set), static_cast<uint8_t>(clear));
}

void GpsReferenceStationC::setMeasuringPoint(ReferencePositionTypeT point)
{
    assignValue(m_measuringPoint, point);
}

void GpsReferenceStationC::setStationPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_stationPoint, point, "", kGpsReferenceStationSource, __LINE__);
}

void GpsReferenceStationC::getStationData(SDI::GPSRefStationDataC& out) const
{
    // `out` must have its implementation object, as the result of GetImpl is dereferenced at once.
    SDI::GPSRefStationDataImplC& data = *out.GetImpl();
    data.referenceId = m_referenceId;
    // Only the low 8 bits go out: a type of 259 would leave as 3. The measuring point below is
    // narrowed in the same way.
    data.refPositionType = static_cast<uint8_t>(m_referencePositionType);
    data.crs = m_crs;
    data.coords = m_coordinates;
    data.antHeight.height = m_antennaHeight;
    // Only vertical or not survives the exchange: type 0 goes out as true, and type 2 goes out as
    // false and would come back through setStationData as 1.
    data.antHeight.vertical = m_antennaMeasType == 0;
    // The stored name has at most 30 characters, so its terminator fits within the 31 units.
    wstrncpy(data.antennaDescription, m_wstrAntennaName.wcstr(), SDI::GPSRefStationDataImplC::kAntennaDescriptionSize);
    data.antennaType = m_antennaType;
    data.status = m_status;
    data.measuringPoint = static_cast<uint8_t>(m_measuringPoint);
}

void GpsReferenceStationC::setStationData(const SDI::GPSRefStationDataC& data)
{
    const SDI::GPSRefStationDataImplC& in = *data.GetImpl();
    // The receiver's buffer may be full without a terminator: the name is
    // read no further than the station can keep.
    char16_t name[MAX_LEN_ANTENNA_NAME + 1] = {};
    // The bound is 30, not 31, so the last element keeps the zero of its initialiser and the text
    // is terminated even when the source is not.
    wstrncpy(name, in.antennaDescription, MAX_LEN_ANTENNA_NAME);
    // Has to precede the first member write. The call is made even when the data brings the values
    // the station already has.
    mark_modified();
    m_referenceId = in.referenceId;
    m_referencePositionType = static_cast<ReferencePositionTypeT>(in.refPositionType);
    m_crs = in.crs;
    m_coordinates = in.coords;
    m_antennaHeight = in.antHeight.height;
    m_antennaMeasType = in.antHeight.vertical ? 0 : 1;
    // Cannot be over the limit, since the local buffer holds 30 characters at most; hence no check
    // as in setAntennaName.
    m_wstrAntennaName = WStringC<MAX_LEN_ANTENNA_NAME>(name);
    m_antennaType = in.antennaType;
    // Replaces the whole status, unlike modifyStatus, which takes bits to set and to clear.
    m_status = in.status;
    m_measuringPoint = static_cast<ReferencePositionTypeT>(in.measuringPoint);
}

void GpsReferenceStationC::release_owned_parts()
{
    m_stationPoint.clear();
}

bool GpsReferenceStationC::sync_references()
{
    // Each d_RefC member has to be listed here; the station has this one.
    return d_Ref_AnyC::sync_object_ids({&m_stationPoint});
}

}  // namespace ODM
