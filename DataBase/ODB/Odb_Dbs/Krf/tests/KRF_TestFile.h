#pragma once
// The record layout the engine tests share, and the file of records their
// tests start from.

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>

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

// A new file at `path` with the indices `defs` (at the security level
// `level` when given) holding the records 1..`count` that RecT(id, false)
// makes, closed.
template <class RecT>
::testing::AssertionResult createFileOfRecords(const std::filesystem::path& path, const KRF_IndexDef* defs,
                                               std::int32_t count, std::optional<int> level = std::nullopt)
{
    KRF_Context ctx;
    std::uint8_t buffer[2048];
    if (const int rc = KRF_CreateFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 1, defs); rc != 0) {
        return ::testing::AssertionFailure() << "creating " << path << " answered " << rc;
    }
    if (level) {
        if (const int rc = KRF_SetSecurityLevel(&ctx, *level); rc != 0) {
            (void)KRF_CloseFile(&ctx);
            return ::testing::AssertionFailure() << "security level " << *level << " answered " << rc;
        }
    }
    for (std::int32_t id = 1; id <= count; ++id) {
        RecT r(id, false);
        if (const int rc = KRF_AddRecord(&ctx, r.f); rc != 0) {
            (void)KRF_CloseFile(&ctx);
            return ::testing::AssertionFailure() << "adding record " << id << " answered " << rc;
        }
    }
    if (const int rc = KRF_CloseFile(&ctx); rc != 0) {
        return ::testing::AssertionFailure() << "closing " << path << " answered " << rc;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace KrfTest
