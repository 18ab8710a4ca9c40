#pragma once
// A GNSS reference station whose corrections a rover used: its id, position
// and reference system, antenna and status byte, and the technical point
// that stands for it in the job. It is filled from and turned into the
// receiver's reference-station data; the horizontal antenna offset and the
// station point have no place there and stay out of that exchange.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_Position.h"
#include "ODM_WString.h"

#include <cstdint>

namespace SDI {
class GPSRefStationDataC;
}  // namespace SDI

namespace ODM {

class GpsReferenceStationC : public PersistentObjectT<GpsReferenceStationC> {
public:
    static constexpr unsigned MAX_LEN_ANTENNA_NAME = 30;
    // The storage sorts stations by unique id (0) or reference id (1).
    static constexpr int32_t c_sortKeyCount = 2;

    // Values of the receiver's data, kept without interpretation.
    enum ReferencePositionTypeT : int32_t {};

    GpsReferenceStationC() = default;
    // Every attribute; a station point of another job than the copy's is
    // dropped.
    GpsReferenceStationC(const GpsReferenceStationC& other);
    // As the mapper loads it; an antenna name over MAX_LEN_ANTENNA_NAME
    // characters: 20027, no object.
    GpsReferenceStationC(const ObjectIdC& storedId, uint16_t referenceId, ReferencePositionTypeT referencePositionType,
                         const CoordinateReferenceSystemC& crs, const CoordinatePointC& coordinates,
                         float antennaHeight, float horizontalAntennaOffset, const char16_t* antennaName,
                         uint8_t antennaType, uint8_t antennaMeasType, uint8_t status,
                         ReferencePositionTypeT measuringPoint, const d_RefC<TechnicalPointC>& stationPoint);
    // Marks a stored target modified; 20015 for a station point of another
    // job. Id and state stay the target's.
    GpsReferenceStationC& operator=(const GpsReferenceStationC& other);
    ~GpsReferenceStationC() override;

    uint16_t getReferenceId() const { return m_referenceId; }
    void setReferenceId(uint16_t referenceId);
    ReferencePositionTypeT getReferencePositionType() const { return m_referencePositionType; }
    void setReferencePositionType(ReferencePositionTypeT type);
    CoordinateReferenceSystemC getCoordinateReferenceSystem() const { return m_crs; }
    void setCoordinateReferenceSystem(const CoordinateReferenceSystemC& crs);
    CoordinatePointC getCoordinates() const { return m_coordinates; }
    void setCoordinates(const CoordinatePointC& coordinates);
    float getAntennaHeight() const { return m_antennaHeight; }
    void setAntennaHeight(float height);
    float getHorizontalAntennaOffset() const { return m_horizontalAntennaOffset; }
    void setHorizontalAntennaOffset(float offset);
    const char16_t* getAntennaName() const { return m_wstrAntennaName.wcstr(); }
    // 20027, nothing changed, over MAX_LEN_ANTENNA_NAME characters.
    void setAntennaName(const char16_t* name);
    uint8_t getAntennaType() const { return m_antennaType; }
    void setAntennaType(uint8_t type);
    // 0 when the antenna height was measured vertically.
    uint8_t getAntennaMeasType() const { return m_antennaMeasType; }
    void setAntennaMeasType(uint8_t type);
    uint8_t getStatus() const { return m_status; }
    // The status keeps its low 8 bits.
    void modifyStatus(uint16_t set, uint16_t clear);
    ReferencePositionTypeT getMeasuringPoint() const { return m_measuringPoint; }
    void setMeasuringPoint(ReferencePositionTypeT point);
    d_RefC<TechnicalPointC> getStationPoint() const { return m_stationPoint; }
    // 20015, nothing changed, for a point of another job.
    void setStationPoint(const d_RefC<TechnicalPointC>& point);

    // Writes the station's fields into `out`; its horizontal offset stays.
    void getStationData(SDI::GPSRefStationDataC& out) const;
    // Takes the fields of `data` (marking the station first); a name that
    // fills the data's buffer without a terminator is cut to 30 characters.
    void setStationData(const SDI::GPSRefStationDataC& data);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    uint16_t m_referenceId = 0;
    ReferencePositionTypeT m_referencePositionType = ReferencePositionTypeT{0};
    CoordinateReferenceSystemC m_crs;
    CoordinatePointC m_coordinates;
    float m_antennaHeight = 0.0f;
    float m_horizontalAntennaOffset = 0.0f;
    WStringC<MAX_LEN_ANTENNA_NAME> m_wstrAntennaName;
    uint8_t m_antennaType = 0;
    uint8_t m_antennaMeasType = 0;
    uint8_t m_status = 0;
    ReferencePositionTypeT m_measuringPoint = ReferencePositionTypeT{0};
    d_RefC<TechnicalPointC> m_stationPoint;
};

}  // namespace ODM
