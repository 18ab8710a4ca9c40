#pragma once
// What the NMEA sentence classes read off a position: its coordinates in
// WGS84, in the local grid and in the local ellipsoidal system of the
// active coordinate system, its epoch as UTC time of day and date, the
// satellites used, the kind of solution, and whether the receiver takes
// network corrections.
#include "Owi/Nmea/OWI_NMEA_MsgRecords.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "SDI_GPSTime.h"

namespace OWI::NMEA {

// Three ordinates with the geoid separation when the conversion gave one:
// latitude, longitude and height (radians, metres), or for the grid
// easting, northing and orthometric height.
struct CoordinatesT {
    double first = 0.0;
    double second = 0.0;
    double height = 0.0;
    float separation = 0.0f;
    bool separationValid = false;
};

// Each false when the conversion failed (nothing is changed then).
bool toWgs84(const ODM::PositionC& position, CoordinatesT& out);
bool toLocalGrid(const ODM::PositionC& position, CoordinatesT& out);
bool toLocalEllipsoidal(const ODM::PositionC& position, CoordinatesT& out);
// The height in the local grid, else in the local ellipsoidal system, with
// its geoid separation; false when neither conversion works.
bool toLocalHeight(const ODM::PositionC& position, CoordinatesT& out);

// The epoch of a position's data as UTC.
void utcTimeOfDay(const SDI::GPSTimeC& time, TimeOfDayT& timeOfDay, DateT* date = nullptr);

// The larger of the L1 and L2 used-satellite counts.
uint8_t satellitesUsed(const POS::GPSMeasDataC& meas);

enum class SolutionT : uint8_t { FIXED, DIFFERENTIAL, NAVIGATED, NONE };
SolutionT solutionOf(const ODM::PositionC& position);

// An active entry of the real-time input configuration takes network
// corrections (data kind 3); false when the configuration cannot be read.
bool hasNetworkInput();

// Dilutions of precision: tenths, 0xFFFF not known; the value or -1.
double dopValue(uint16_t tenths);

} // namespace OWI::NMEA
