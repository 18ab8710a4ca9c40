#pragma once
// Tropospheric delay: a surface meteorology record reduced to a station
// height with a standard atmosphere, and the slant delay by model number
// 0 modified Hopfield, 1 simplified Hopfield, 2 and 3 Saastamoinen,
// 4 Saastamoinen zenith delays with continued-fraction mapping,
// 5 Hopfield zenith delays with that mapping.
#include <cstdint>

namespace POS::CAL {

struct TropoMeteoT {
    double dTemperature; // degrees C in a surface record, K after reduction
    double dPressure;    // hPa
    double dHumidity;    // fraction
    double dHeight;      // m
    double dLatitude;    // degrees
    int32_t lModel;
};

constexpr int16_t TROPO_BAD_MODEL = 10;
constexpr int32_t TROPO_MODELS = 6;

// Water vapour pressure (hPa) of a reduced record (temperature in K).
double vapourPressure(const TropoMeteoT& reduced);
void reduceMeteo(double height, double latitudeDeg, const TropoMeteoT& surface, TropoMeteoT* reduced);
// Slant delay (m) at zenith distance z (degrees). An unknown model sets
// status 10 and leaves the delay as it was. For model 5 without `total`
// the delay is the dry part and `wet` (when given) receives the wet part.
void tropoDelay(double zenithDeg, const TropoMeteoT& meteo, double* delay, int16_t* status, double* wet, bool total);

} // namespace POS::CAL
