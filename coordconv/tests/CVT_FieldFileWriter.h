/*
 * Builds the bytes of a small grid file in memory, so that tests can compare a reader's output
 * with known values. A GridT describes the raster; fieldFile writes the header, then the area
 * record and then the nodes, row by row. The decoded method computes the value to expect for a
 * node, using the same narrowing as the node writer, so the two must change together.
 */
#pragma once
// Synthetic grid (field) files written byte by byte from the record layout.

#include "CVT_GridFileWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace CVT::test {

struct BaseValueT {
    double base, lower, upper;
    uint8_t type;
};

// The defaults span 46.0 to 46.0 + 13 · 0.1 = 47.3 in one direction and 7.0 to 7.0 + 11 · 0.125 =
// 8.375 in the other. The raw function has no default and must be set when there are nodes and
// values to write; subGridPos is needed once flag bit 4 is set.
struct GridT {
    double lower = 46.0, left = 7.0, gNS = 0.1, gEW = 0.125;
    uint32_t rows = 14, columns = 12;
    uint8_t method = 0;
    uint32_t interpolMethod = 1;
    uint8_t coordType = 0;
    uint16_t flag = 0;
    std::vector<BaseValueT> values;
    // Stored value k of node (i, j) before the base value is applied.
    std::function<double(unsigned, uint32_t, uint32_t)> raw;
    std::function<int32_t(uint32_t, uint32_t)> subGridPos;

    bool factors() const { return (flag & 8) != 0; }
    // What a reader decodes from the stored value.
    double decoded(unsigned k, uint32_t i, uint32_t j) const
    {
        // Integer types truncate toward zero, so 12.7 with type 1 becomes 12. Raw values must fit
        // the target type. With base 2 and stored value 3 the result is 6 in factor mode and 5
        // otherwise.
        const BaseValueT& b = values[k];
        double r = raw(k, i, j);
        if (b.type == 1) {
            r = static_cast<int16_t>(r);
        } else if (b.type == 2) {
            r = static_cast<int32_t>(r);
        } else if (b.type == 4) {
            r = static_cast<float>(r);
        }
        return factors() ? b.base * r : b.base + r;
    }
};

inline void putArea(BytesC& b, const GridT& g)
{
    b.put<double>(g.lower).put<double>(g.left);
    // The upper limits are derived from the counts. Both counts are unsigned, so zero rows or
    // columns would wrap to a huge limit.
    b.put<double>(g.lower + (g.rows - 1) * g.gNS).put<double>(g.left + (g.columns - 1) * g.gEW);
    b.put<double>(g.gNS).put<double>(g.gEW).put<uint32_t>(g.rows).put<uint32_t>(g.columns);
    b.put<uint8_t>(static_cast<uint8_t>(g.values.size()));
    for (const BaseValueT& v : g.values) {
        b.put<double>(v.base).put<double>(v.lower).put<double>(v.upper).put<uint8_t>(v.type);
    }
}

inline void putNodes(BytesC& b, const GridT& g)
{
    const bool subGrids = (g.flag & 4) != 0;
    for (uint32_t i = 0; i < g.rows; ++i) {
        for (uint32_t j = 0; j < g.columns; ++j) {
            for (unsigned k = 0; k < g.values.size(); ++k) {
                // With flag bit 4 the last value of each node is a 32-bit sub-grid position,
                // whatever type its base value entry names.
                if (subGrids && k + 1 == g.values.size()) {
                    b.put<int32_t>(g.subGridPos(i, j));
                    continue;
                }
                const double r = g.raw(k, i, j);
                switch (g.values[k].type) {
                case 1: b.put<int16_t>(static_cast<int16_t>(r)); break;
                case 2: b.put<int32_t>(static_cast<int32_t>(r)); break;
                case 4: b.put<float>(static_cast<float>(r)); break;
                default: b.put<double>(r); break;
                }
            }
        }
    }
}

inline BytesC fieldFile(const GridT& g)
{
    BytesC b;
    b.put<uint8_t>(0x55).put<uint8_t>(0x9C); // stray bytes: the header starts at an odd offset
    b.put<uint16_t>(0xAE9C).put<uint32_t>(0).put<uint8_t>(113).put<uint8_t>(1);
    b.text("GRID", 31).put<double>(1.0).put<uint32_t>(3).put<uint8_t>(g.method).put<uint32_t>(g.interpolMethod);
    b.put<uint8_t>(g.coordType).put<uint16_t>(g.flag).text("grid.txt", 63).text("", 32);
    putArea(b, g);
    putNodes(b, g);
    return b;
}

} // namespace CVT::test
