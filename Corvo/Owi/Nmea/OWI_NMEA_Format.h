#pragma once
// Printing of the values that the text sentences share: angles in degrees
// and minutes.
namespace OWI::NMEA {

// An angle split for printing as degrees and minutes with seven decimals.
// The minutes are rounded to those seven decimals here, and a rounding up to
// 60 minutes is carried into the degrees, so the minutes printed are always
// below 60.
struct DegreesMinutesT {
    bool negative = false; // the angle is below zero
    unsigned degrees = 0;  // of the angle's absolute value
    unsigned minutes = 0;  // whole minutes, 0 to 59
    unsigned fraction = 0; // ten-millionths of a minute
};

// `radians` must be finite and within a full turn either way; false (and
// `out` unchanged) otherwise.
bool splitDegreesMinutes(double radians, DegreesMinutesT& out);

// Appends ",[-]DDMM.MMMMMMM,[-]DDDMM.MMMMMMM" (latitude with two degree
// digits, longitude with three; a minus sign in front of a negative angle)
// at `cursor`, never writing at or beyond `end`. Returns the new end of the
// text (its terminating NUL), or null when it does not fit or an angle cannot
// be printed.
char* appendLatLon(char* cursor, const char* end, double latitude, double longitude);

} // namespace OWI::NMEA
