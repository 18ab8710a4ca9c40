/*
 * Produces synthetic geoid files in memory, together with the separations a reader should get from
 * them. A GeoidSpecT holds the header fields and functions giving each node's content; tests alter
 * single fields to get special or invalid files. The type bits decide which optional parts
 * geoidFile writes, and storedSeparation repeats its rounding, so both must stay in step.
 */
#pragma once
// Synthetic geoid files written byte by byte from the record layout.

#include "CVT_GridFileWriter.h"

#include <cmath>
#include <functional>

namespace CVT::test {

// A geoid raster: node (row, column) at (lower + row·ns, left + column·ew).
struct GeoidSpecT {
    size_t leading = 0; // junk bytes before the header
    uint16_t sync = 0x9CAE;
    uint8_t recordId = 100;
    uint8_t version = 1;
    // Bit 1 adds an ellipsoid record to the header; bit 4 adds a scale value there and a 16-bit
    // height scale after each separation.
    uint8_t coordType = 0;
    // Bit 4 stores floats. Otherwise bit 1 selects units of 0.001 m, and without it the unit is
    // 0.01 m, so type 3 is written like type 1.
    uint8_t sepType = 1;
    float baseValue = 30.0f;
    double scaleValue = 0.0;
    double lower = 40.0, left = 5.0, ns = 0.5, ew = 0.25;
    uint32_t rows = 12, columns = 10;
    int32_t totalOverride = -1; // NumTotalSep written instead of rows·columns
    std::function<double(uint32_t, uint32_t)> separation = [](uint32_t r, uint32_t c) {
        return 30.0 + 0.1 * r * r + 0.05 * c - 0.02 * r * c;
    };
    std::function<int16_t(uint32_t, uint32_t)> heightScale = [](uint32_t r, uint32_t c) {
        return static_cast<int16_t>(r + 2 * c);
    };
    std::function<bool(uint32_t, uint32_t)> missing = [](uint32_t, uint32_t) { return false; };
};

// What a node holds in metres, as the file stores it.
inline double storedSeparation(const GeoidSpecT& s, uint32_t r, uint32_t c)
{
    // Node (2, 3) has the default separation 30.43, hence raw 0.43, stored as 430 in millimetres
    // or 43 in centimetres. Nodes marked missing are not considered here.
    const double raw = s.separation(r, c) - s.baseValue;
    if ((s.sepType & 4) != 0) {
        return static_cast<float>(static_cast<float>(raw) + s.baseValue);
    }
    const double unit = (s.sepType & 1) != 0 ? 0.001 : 0.01;
    return static_cast<float>(std::lround(raw / unit) * unit + s.baseValue);
}

inline BytesC geoidFile(const GeoidSpecT& s)
{
    BytesC b;
    for (size_t i = 0; i < s.leading; ++i) {
        // The junk starts with 0x9C, one of the two bytes of the default sync word, so a search
        // for the header meets a partial match first.
        b.put<uint8_t>(static_cast<uint8_t>(0x9C + i));
    }
    b.put<uint16_t>(s.sync).put<uint32_t>(0).put<uint8_t>(s.recordId).put<uint8_t>(s.version);
    b.put<double>(20240101.0).text("test geoid", 31).put<uint8_t>(s.coordType);
    if ((s.coordType & 1) != 0) {
        b.text("Bessel 1841", 31).put<double>(6377397.155).put<double>(1 / 299.1528128);
    }
    b.put<double>(s.lower).put<double>(s.left);
    b.put<double>(s.lower + (s.rows - 1) * s.ns).put<double>(s.left + (s.columns - 1) * s.ew);
    b.put<double>(s.ns).put<double>(s.ew).put<uint8_t>(s.sepType).put<float>(s.baseValue);
    if ((s.coordType & 4) != 0) {
        b.put<double>(s.scaleValue);
    }
    b.put<uint32_t>(s.columns);
    // An override changes the count field alone; the node data still follows rows and columns.
    b.put<uint32_t>(s.totalOverride >= 0 ? static_cast<uint32_t>(s.totalOverride) : s.rows * s.columns);
    for (uint32_t r = 0; r < s.rows; ++r) {
        for (uint32_t c = 0; c < s.columns; ++c) {
            const double raw = s.separation(r, c) - s.baseValue;
            if ((s.sepType & 4) != 0) {
                b.put<float>(s.missing(r, c) ? 9999.0f : static_cast<float>(raw));
            } else {
                const double unit = (s.sepType & 1) != 0 ? 0.001 : 0.01;
                // In millimetres the 16-bit range allows about ±32.7 m around the base value; the
                // largest value marks a missing node, as 9999 does for floats.
                b.put<int16_t>(s.missing(r, c) ? int16_t{32767} : static_cast<int16_t>(std::lround(raw / unit)));
            }
            if ((s.coordType & 4) != 0) {
                b.put<int16_t>(s.heightScale(r, c));
            }
        }
    }
    return b;
}

} // namespace CVT::test
