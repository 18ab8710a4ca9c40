#pragma once
// The user's display settings: formats, units and declination, each with a
// subject notified (EV_CHANGED, the new value) when it changes.
//
// Decisions of this toolkit:
// - Distance units: 0 metre, 1 and 2 international foot shown "fi", 3, 4
//   and 6 international foot shown "ft" (0.3048 m), 5 kilometre. Standard
//   distances are metres.
// - Horizontal angle formats: 0 gon, 1 decimal degrees, 2 decimal degrees
//   (bearings turned by pi by the callers), 3 degrees, minutes and seconds.
//   Standard angles are radians.
// - Grade formats: 0 percent, 1 per mille, 2 ratio 1:n, 3 degrees.
// - Time formats: 0 24-hour clock, 1 12-hour clock.
// - Grid format: 0 easting before northing, any other value northing first.
// - The static getters and Instance() reach the same settings.
#include "obs/OBS_Subject.h"
#include "utilkit/String.h"

namespace GUI {

class ConfigC {
public:
    enum FormatGradeT { FG_Percent = 0, FG_PerMille = 1, FG_Ratio = 2, FG_Degrees = 3 };
    static constexpr unsigned short EV_CHANGED = 1; // the subjects' event, the new value as parameter

    static ConfigC* Instance();

    static long GetUnitDistance();
    static void SetUnitDistance(long unit);
    static long GetDecimalPlacesDistance();
    static void SetDecimalPlacesDistance(long places);
    static long GetDecimalPlacesAngle();
    static void SetDecimalPlacesAngle(long places);
    static long GetFormatAngleHoriz();
    static void SetFormatAngleHoriz(long format);
    static long GetFormatGrid();
    static void SetFormatGrid(long format);
    static long GetFormatTime();
    static void SetFormatTime(long format);
    static FormatGradeT GetFormatGrade();
    static void SetFormatGrade(FormatGradeT format);
    static double GetDeclinationMagnetic();
    static void SetDeclinationMagnetic(double radians);

    static OBS::SubjectC* GetUnitDistanceSubject();
    static OBS::SubjectC* GetFormatAngleHorizSubject();
    static OBS::SubjectC* GetCoordOrderSubject();
    static OBS::SubjectC* GetFormatTimeSubject();

    // Metres per display unit, and the unit's abbreviation.
    static double DistanceFactor(long unit);
    static StringC DistanceAbbreviation(long unit);
};

// The north the bearings refer to and the declination, as set by the user.
class SettingsC {
public:
    static SettingsC* Instance();
    // Radians, east positive (the same value as ConfigC's).
    static double GetDeclinationMagnetic() { return ConfigC::GetDeclinationMagnetic(); }
    // 0 grid north, non-zero magnetic north.
    static long GetNorthDirectionBase();
    static void SetNorthDirectionBase(long base);

    // The lights and the touch screen, both on at first. The simulated
    // screen has no backlight: its illumination is kept for the pages and
    // menus that show it. While the touch screen is off, touches on the
    // screen are ignored (DesktopC::Touch).
    static bool IsScreenIlluminationOn();
    static void SetScreenIlluminationOn(bool on);
    static bool IsTouchScreenOn();
    static void SetTouchScreenOn(bool on);
};

class UnitDistanceC {
public:
    // The abbreviation of a distance unit (0 answers "m").
    static StringC GetUnitAbbreviation(long unit);
};

class UnitAngleC {
public:
    // The abbreviation of a horizontal angle format ("gon", "°", "").
    static StringC GetUnitAbbreviation(long format);
};

} // namespace GUI
