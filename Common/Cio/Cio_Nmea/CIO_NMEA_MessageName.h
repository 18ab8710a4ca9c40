#pragma once
// The names of the NMEA output kinds, for the screens and the configuration.
namespace CIO::NMEA {

// "---" for a kind without a name.
const char* getMessageName(unsigned char kind);

} // namespace CIO::NMEA
