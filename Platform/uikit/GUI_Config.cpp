/*
 * Keeps the display settings in one shared record, which the static getters and setters of ConfigC
 * and SettingsC read and write; the objects behind Instance() hold no state of their own. The
 * distance, angle, grid and time setters pass through change(), which stores the value and then
 * notifies the subject of that group. Grade, declination, north base, illumination and touch
 * screen are stored without a notification, so their readers have to ask again.
 */
#include "uikit/GUI_Config.h"

namespace GUI {

namespace {

struct SettingsT {
    long unitDistance = 0;
    long decimalsDistance = 3;
    long decimalsAngle = 4;
    long formatAngle = 0;
    long formatGrid = 0;
    long formatTime = 0;
    ConfigC::FormatGradeT formatGrade = ConfigC::FG_Percent;
    double declination = 0.0;
    long northBase = 0;
    bool screenIllumination = true;
    bool touchScreen = true;
    OBS::SubjectC unitSubject;
    OBS::SubjectC angleSubject;
    OBS::SubjectC gridSubject;
    OBS::SubjectC timeSubject;
};

SettingsT& settings()
{
    // Built on the first call, so code running during static initialization elsewhere can already
    // read the settings.
    static SettingsT values;
    return values;
}

void change(long& field, long value, OBS::SubjectC* subject)
{
    // An equal value returns early, so an observer that sets the same value again starts no
    // endless round. The field is written before Notify, so an observer calling the getter sees
    // the new value: from unit 0 to 3, 3 is stored, then sent.
    if (field == value) {
        return;
    }
    field = value;
    if (subject != nullptr) {
        subject->Notify(ConfigC::EV_CHANGED, static_cast<unsigned long>(value));
    }
}

} // namespace

ConfigC* ConfigC::Instance()
{
    static ConfigC config;
    return &config;
}

long ConfigC::GetUnitDistance() { return settings().unitDistance; }
void ConfigC::SetUnitDistance(long unit) { change(settings().unitDistance, unit, &settings().unitSubject); }
long ConfigC::GetDecimalPlacesDistance() { return settings().decimalsDistance; }
// Shares the subject of the unit: a 2 may mean two places or unit 2, so an observer must read both
// getters instead of trusting the parameter.
void ConfigC::SetDecimalPlacesDistance(long places) { change(settings().decimalsDistance, places, &settings().unitSubject); }
long ConfigC::GetDecimalPlacesAngle() { return settings().decimalsAngle; }
void ConfigC::SetDecimalPlacesAngle(long places) { change(settings().decimalsAngle, places, &settings().angleSubject); }
long ConfigC::GetFormatAngleHoriz() { return settings().formatAngle; }
void ConfigC::SetFormatAngleHoriz(long format) { change(settings().formatAngle, format, &settings().angleSubject); }
long ConfigC::GetFormatGrid() { return settings().formatGrid; }
void ConfigC::SetFormatGrid(long format) { change(settings().formatGrid, format, &settings().gridSubject); }
long ConfigC::GetFormatTime() { return settings().formatTime; }
void ConfigC::SetFormatTime(long format) { change(settings().formatTime, format, &settings().timeSubject); }
ConfigC::FormatGradeT ConfigC::GetFormatGrade() { return settings().formatGrade; }
void ConfigC::SetFormatGrade(FormatGradeT format) { settings().formatGrade = format; }
double ConfigC::GetDeclinationMagnetic() { return settings().declination; }
void ConfigC::SetDeclinationMagnetic(double radians) { settings().declination = radians; }

OBS::SubjectC* ConfigC::GetUnitDistanceSubject() { return &settings().unitSubject; }
OBS::SubjectC* ConfigC::GetFormatAngleHorizSubject() { return &settings().angleSubject; }
OBS::SubjectC* ConfigC::GetCoordOrderSubject() { return &settings().gridSubject; }
OBS::SubjectC* ConfigC::GetFormatTimeSubject() { return &settings().timeSubject; }

// Multiply by this to get metres: 10 in unit 3 is 10 * 0.3048 = 3.048 m. The cases must stay in
// step with DistanceAbbreviation, or a value is shown with another unit's text.
double ConfigC::DistanceFactor(long unit)
{
    switch (unit) {
    case 1: case 2: case 3: case 4: case 6: return 0.3048;
    case 5: return 1000.0;
    default: return 1.0;
    }
}

StringC ConfigC::DistanceAbbreviation(long unit)
{
    switch (unit) {
    case 1: case 2: return u"fi";
    case 3: case 4: case 6: return u"ft";
    case 5: return u"km";
    default: return u"m";
    }
}

SettingsC* SettingsC::Instance()
{
    static SettingsC instance;
    return &instance;
}

long SettingsC::GetNorthDirectionBase() { return settings().northBase; }
void SettingsC::SetNorthDirectionBase(long base) { settings().northBase = base; }
bool SettingsC::IsScreenIlluminationOn() { return settings().screenIllumination; }
void SettingsC::SetScreenIlluminationOn(bool on) { settings().screenIllumination = on; }
bool SettingsC::IsTouchScreenOn() { return settings().touchScreen; }
void SettingsC::SetTouchScreenOn(bool on) { settings().touchScreen = on; }

StringC UnitDistanceC::GetUnitAbbreviation(long unit)
{
    return ConfigC::DistanceAbbreviation(unit);
}

StringC UnitAngleC::GetUnitAbbreviation(long format)
{
    // Format 3 has no single unit text and shares the empty answer with unknown formats.
    switch (format) {
    case 0: return u"gon";
    case 1: case 2: return u"°";
    default: return {};
    }
}

} // namespace GUI
