#pragma once
// The record layout the engine tests share.

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <cstdint>
#include <cstring>

namespace KrfTest {

// One record of the test table: every kind of key the engine keeps.
//   index 1  id      int32, unique
//   index 2  name    string without regard to case, duplicates
//   index 3  small   int16, duplicates
//   index 4  value   double, duplicates
//   index 5  name + id descending, compound, duplicates
//   index 6  code    counted bytes, unique
struct Row {
    std::int32_t id = 0;
    char name[24] = {};
    std::int16_t small = 0;
    double value = 0;
    std::uint8_t code[8] = {};
    std::int16_t codeLength = 0;
    std::uint8_t blob[600] = {};
    std::int16_t blobLength = 0;
};

extern const KRF_KeySegment kNameIdSegments[];
extern const KRF_IndexDef kRowIndices[];

// The field list over one Row. For reading, the byte fields offer their
// whole buffers; for writing, the lengths the Row holds.
struct RowFields {
    RowFields(Row& r, bool forRead);
    KRF_FieldDesc f[8];
};

}  // namespace KrfTest
