#include "Owi/Nmea/OWI_NMEA_Format.h"

#include <cmath>
#include <cstdio>

namespace OWI::NMEA {

namespace {
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double FRACTIONS_PER_MINUTE = 1e7;
constexpr double FULL_TURN_DEGREES = 360.0;

// ",DD" or ",-DD" (width `degreeDigits`), then "MM.MMMMMMM".
char* appendAngle(char* cursor, const char* end, double radians, int degreeDigits)
{
    DegreesMinutesT dm;
    if (cursor == nullptr || !splitDegreesMinutes(radians, dm)) {
        return nullptr;
    }
    const long room = end - cursor;
    const int n = std::snprintf(cursor, static_cast<size_t>(room > 0 ? room : 0), ",%s%0*u%02u.%07u",
                                dm.negative ? "-" : "", degreeDigits, dm.degrees, dm.minutes, dm.fraction);
    if (room <= 0 || n < 0 || n >= room) {
        return nullptr;
    }
    return cursor + n;
}
} // namespace

bool splitDegreesMinutes(double radians, DegreesMinutesT& out)
{
    const double x = radians * DEGREES_PER_RADIAN;
    if (!std::isfinite(x) || std::fabs(x) > FULL_TURN_DEGREES) {
        return false;
    }
    const double a = std::fabs(x);
    auto degrees = static_cast<unsigned>(a);
    auto fractions = static_cast<unsigned long>(std::llround((a - degrees) * 60.0 * FRACTIONS_PER_MINUTE));
    constexpr auto PER_DEGREE = static_cast<unsigned long>(60 * FRACTIONS_PER_MINUTE);
    if (fractions >= PER_DEGREE) {
        ++degrees;
        fractions -= PER_DEGREE;
    }
    out.negative = x < 0;
    out.degrees = degrees;
    out.minutes = static_cast<unsigned>(fractions / static_cast<unsigned long>(FRACTIONS_PER_MINUTE));
    out.fraction = static_cast<unsigned>(fractions % static_cast<unsigned long>(FRACTIONS_PER_MINUTE));
    return true;
}

char* appendLatLon(char* cursor, const char* end, double latitude, double longitude)
{
    return appendAngle(appendAngle(cursor, end, latitude, 2), end, longitude, 3);
}

} // namespace OWI::NMEA
