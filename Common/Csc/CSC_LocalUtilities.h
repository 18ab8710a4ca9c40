#pragma once
// Conversions between the position engine's flat records and the system's
// value types: positions with their annotation, antennas of the antenna
// list, receiver and antenna type codes, reference station data.
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Pos/Pos_Ctl/POS_Records.h"

namespace CDT::FIL {
struct AntennaT;
}

namespace CSC {

// Coordinate classes and subclasses this system gives to engine results.
enum : int32_t {
    CLASS_NAVIGATED = 45,
    CLASS_CODE_DIFF = 40,
    CLASS_PHASE = 35,
    CLASS_GIVEN = 15,
    CLASS_REFERENCE = 25,
    CLASS_NONE = 50,
    SUBCLASS_FIXED = 4,
    SUBCLASS_FLOAT = 2,
    SUBCLASS_GIVEN = 10,
};

// A quality value above this counts as not available.
constexpr float QUALITY_NOT_AVAILABLE_LIMIT = 1e9f;

void convertPointToPositionAndMeas(const POS_POINT& point, POS::PositionC& position, POS::GPSMeasDataC* meas);
void convertPositionToPoint(const ODM::PositionC& position, POS_POINT& point);
void convertPosQualityToQuality(const POS_PNT_ERR& in, ODM::CoordinateQualityC& out);
void convertAntennaToPosAntenna(const CDT::FIL::AntennaT& antenna, POS_ANT_INFO& out);
void convertPosAntennaToAntenna(const POS_ANT_INFO& antenna, CDT::FIL::AntennaT& out);
void convertPosAntTypeToAntType(unsigned char posType, unsigned char& type);
void convertRcvTypeToPosRcvType(unsigned char type, unsigned char& posType);
void convertPosRcvTypeToRcvType(unsigned char posType, unsigned char& type);
unsigned char convertPosRefModeToRefMode(unsigned char posMode);
// The coordinate type (0 ground mark, 1 antenna reference point, 2 L1 phase
// centre) that a reference point's coordinate flags name. The undefined kind
// 3 is reported and leaves `type` as it was.
void convertPosCoordFlagsToCoordType(unsigned char coordFlags, unsigned char& type);
void convertRefStationData(const POS_REF_STATION_DATA& station, POS::PositionC& position,
                           POS::REF::GPSRefStationDataC& data);

} // namespace CSC
