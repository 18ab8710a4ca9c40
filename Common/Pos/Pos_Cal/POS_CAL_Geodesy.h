#pragma once
// WGS 84 coordinates, local directions and distances, antenna phase-centre
// corrections and a median, as the numeric engine uses them. Geodetic
// angles of a position block are degrees.
#include <cstdint>

namespace POS::CAL {

constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_B = 6356752.3142;
constexpr double WGS84_E2 = 0.00669437999013;
constexpr double WGS84_ONE_MINUS_E2 = 0.99330562000987;
constexpr double WGS84_A_ONE_MINUS_E2 = 6335439.327292892;
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;

struct PosBlockT {
    double adXyz[3];      // ECEF, m
    double adGeo[3];      // latitude, longitude (degrees), height (m)
    double adRotNorth[3]; // ECEF to local rotation rows
    double adRotEast[2];  // third element is zero
    double adRotUp[3];
};

// Antenna of one engine station: offsets per frequency and a correction
// grid (or spherical-harmonic coefficients) of two blocks.
struct EngineAntennaT {
    enum : uint32_t {
        OFFSETS = 0x01,
        GRID = 0x02,
        GRID_SECOND_BLOCK = 0x04,
        HARMONICS = 0x08,
        HARMONICS_SECOND_BLOCK = 0x10,
        HARMONICS_NORMALISED = 0x20,
        NO_HORIZONTAL_OFFSETS = 0x40,
    };
    static constexpr int ROWS = 37;
    static constexpr int COLUMNS = 19;

    uint32_t ulFlags;
    float afOffsets[2][3]; // per frequency north, east, up (m)
    uint16_t unAzimuths;   // B: rows of the table
    uint16_t unZeniths;    // A: columns of the table
    float afTable[2][ROWS][COLUMNS];
};

double meridianRadius(double latitudeDeg);
double normalRadius(double latitudeDeg);
// Bowring, one step. Writes nothing on the Earth's axis; the height only
// when it can be formed. Returns whether latitude and longitude were written.
bool cartToGeo(double x, double y, double z, double* latitudeDeg, double* longitudeDeg, double* height);
void geoToCart(double latitudeDeg, double longitudeDeg, double height, double* x, double* y, double* z);
void localRotation(double sinLat, double cosLat, double sinLon, double cosLon, PosBlockT* block);
int16_t blockFromXyz(PosBlockT* block);
int16_t blockFromGeo(PosBlockT* block);
void directionTo(const PosBlockT& from, const double point[3], double* zenithDeg, double* azimuthDeg,
                 double* distance);
int16_t blockDifference(const PosBlockT& p, const PosBlockT& q, double difference[4]);
// The antenna terms of both frequencies for a satellite direction (degrees).
int16_t antennaCorrection(const EngineAntennaT& antenna, double zenithDeg, double azimuthDeg, double terms[2]);
double legendre(double theta, double lambda, int degree, int order, bool normalise);
double factorial(int n);
double median(int count, const uint8_t* use, const double* values);

} // namespace POS::CAL
