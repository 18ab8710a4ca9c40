/*
 * Turns surface weather into slant delays in two steps. The reduction shifts temperature, pressure
 * and humidity to the station height and changes Celsius to kelvin; the delay function then picks
 * a formula by the model number carried along in the record. The order matters, because the
 * formulas divide by absolute temperature. Humidity enters them as a vapour pressure computed once
 * per call, and nothing is kept between calls.
 */
#include "Pos/Pos_Cal/POS_CAL_Troposphere.h"

#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <algorithm>
#include <cmath>

namespace POS::CAL {

// Humidity scales a saturation pressure whose exponent is quadratic in kelvin: at 273.15 K the
// exponent is about 1.81, giving 6.12 hPa at humidity 1.
double vapourPressure(const TropoMeteoT& m)
{
    const double t = m.dTemperature;
    return m.dHumidity * std::exp(0.213166 * t - 37.2465 - 0.000256908 * t * t);
}

namespace {

// One layer of the modified Hopfield model, nine-term series; km in, m out.
double hopfieldLayer(double refractivity, double layerHeight, double stationRadius, double sinE, double cosE)
{
    const double rs = stationRadius;
    // Length of the ray from the station to the top of the layer; at the zenith it equals
    // layerHeight.
    const double r = std::sqrt((rs + layerHeight) * (rs + layerHeight) - (rs * cosE) * (rs * cosE)) - rs * sinE;
    const double a = -sinE / layerHeight;
    const double b = -cosE * cosE / (2.0 * rs * layerHeight);
    // Coefficients of (1 + a x + b x^2)^4, the refractivity profile along the ray, for powers 0 to
    // 8 of x.
    const double alpha[9] = {1.0,
                             4.0 * a,
                             6.0 * a * a + 4.0 * b,
                             4.0 * a * a * a + 12.0 * a * b,
                             a * a * a * a + 12.0 * a * a * b + 6.0 * b * b,
                             (4.0 * a * a * a + 12.0 * a * b) * b,
                             (6.0 * a * a + 4.0 * b) * b * b,
                             4.0 * a * b * b * b,
                             b * b * b * b};
    double sum = 0.0;
    double power = r;
    // Integrates the profile term by term from 0 to r. At the zenith the sum is layerHeight / 5,
    // so an 11 km layer gives 2.2.
    for (int k = 1; k <= 9; ++k) {
        sum += alpha[k - 1] * power / k;
        power *= r;
    }
    return refractivity * sum;
}

struct MappingT {
    double dry;
    double wet;
};

// The numerators are chosen so that both factors are 1 at 90 degrees elevation, which leaves a
// zenith delay unchanged there.
MappingT continuedFraction(double elevationDeg, const TropoMeteoT& m)
{
    const double s = std::sin(elevationDeg * DEG_TO_RAD);
    const double c = std::cos(m.dLatitude * DEG_TO_RAD);
    const double h = m.dHeight / 1000.0;
    const double ad = (1.18972 - 0.026855 * h + 0.10664 * c) * 0.001;
    const double aw = (0.6112 - 0.035348 * h - 0.01526 * c) * 0.001;
    return MappingT{(1.0 + 0.9967113174655965 * ad) / (s + ad / (s + 0.0035716 / (s + 0.082456))),
                    (1.0 + 0.9982551169990728 * aw) / (s + aw / (s + 0.0018576 / (s + 0.062741)))};
}

} // namespace

void reduceMeteo(double height, double latitudeDeg, const TropoMeteoT& surface, TropoMeteoT* reduced)
{
    // The upper bound keeps the base of the power positive (0.096 at 40000 m). Outside the range
    // the surface values pass through with height 0, but the change to kelvin still happens, so a
    // record must not be reduced twice.
    if (height > -1000.0 && height < 40000.0) {
        reduced->dTemperature = surface.dTemperature - 0.0065 * height + 273.15;
        reduced->dPressure = surface.dPressure * std::pow(1.0 - 0.0000226 * height, 5.225);
        reduced->dHumidity = surface.dHumidity * std::exp(-0.0006396 * height);
        reduced->dHeight = height;
    } else {
        reduced->dTemperature = surface.dTemperature + 273.15;
        reduced->dPressure = surface.dPressure;
        reduced->dHumidity = surface.dHumidity;
        reduced->dHeight = 0.0;
    }
    reduced->dLatitude = latitudeDeg;
    reduced->lModel = surface.lModel;
}

void tropoDelay(double zenithDeg, const TropoMeteoT& m, double* delay, int16_t* status, double* wet, bool total)
{
    // Past this check the default branch below can only mean model 5.
    if (m.lModel < 0 || m.lModel >= TROPO_MODELS) {
        *status = TROPO_BAD_MODEL;
        return;
    }
    *status = 0;
    const double t = m.dTemperature;
    const double p = m.dPressure;
    const double h = m.dHeight;
    const double e = vapourPressure(m);
    const double elevation = 90.0 - zenithDeg;
    const double z = zenithDeg * DEG_TO_RAD;
    switch (m.lModel) {
    case 0: {
        const double sinE = std::sin(elevation * DEG_TO_RAD);
        const double cosE = std::cos(elevation * DEG_TO_RAD);
        const double rs = 6378.0 + 0.001 * h;
        const double dryHeight = 40.136 + 0.14872 * (t - 273.16);
        *delay = hopfieldLayer(0.0776 * p / t, dryHeight, rs, sinE, cosE) +
                 hopfieldLayer(373.0 * e / (t * t), 11.0, rs, sinE, cosE);
        break;
    }
    // The 6.25 and 2.25 under the roots hold the angles at 2.5 and 1.5 degrees on the horizon, so
    // neither sine reaches zero.
    case 1:
        *delay = 1.552e-5 * (p / t) * (148.72 * t - 488.3552 - h) /
                     std::sin(std::sqrt(elevation * elevation + 6.25) * DEG_TO_RAD) +
                 0.0746512 * (e / (t * t)) * (11000.0 - h) /
                     std::sin(std::sqrt(elevation * elevation + 2.25) * DEG_TO_RAD);
        break;
    case 2:
    case 3: {
        static const double B[6] = {1.156, 1.006, 0.874, 0.757, 0.654, 0.563};
        const double km = std::clamp(h / 1000.0, 0.0, 5.0);
        // Capping the index at 4 keeps B[i + 1] inside the table: 1500 m interpolates halfway
        // between 1.006 and 0.874 to 0.94, and 5000 m or more yields 0.563.
        const int i = std::min(static_cast<int>(km), 4);
        const double b = B[i] + (B[i + 1] - B[i]) * (km - i);
        const double tanZ = std::tan(z);
        *delay = 0.002277 / std::cos(z) * (p + (1255.0 / t + 0.05) * e - b * tanZ * tanZ);
        break;
    }
    case 4: {
        const MappingT map = continuedFraction(elevation, m);
        *delay = 0.002277 * p * map.dry + 0.002277 * (1255.0 / t + 0.05) * e * map.wet;
        break;
    }
    default: {
        const MappingT map = continuedFraction(elevation, m);
        const double dry = 1.5528e-5 * (p / t) * (148.72 * (t - 273.16) + 40136.0) * map.dry;
        const double wetPart = 0.0022 * (371800.0 - 12.96 * t) * e / (t * t) * map.wet;
        // Only this model can split the delay; the others leave `wet` untouched.
        if (total) {
            *delay = dry + wetPart;
        } else {
            *delay = dry;
            if (wet) {
                *wet = wetPart;
            }
        }
        break;
    }
    }
}

} // namespace POS::CAL
