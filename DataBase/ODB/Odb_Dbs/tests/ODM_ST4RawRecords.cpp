/*
 * Fills zeroed records and adds them with ST4_Add, without a mapper or object. Some helpers
 * reserve a key from the record layer first and return it; the others store the key the caller
 * gives. A failed call is a non-fatal test failure, so the helper runs on and can return a key
 * with no record behind it.
 */
#include "ODM_ST4RawRecords.h"

#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "os/FixedText.h"

#include <gtest/gtest.h>

namespace OdmTest {

namespace {

// Reserves the record's key and adds it; its key.
template <class RecordT>
std::uint32_t addRaw(short handle, RecordT& record, std::uint32_t& key)
{
    EXPECT_EQ(ST4_OK, ST4_GetPrimaryKey(handle, record));
    EXPECT_EQ(ST4_OK, ST4_Add(handle, record));
    // `key` refers to a member of `record`, so it holds the reserved value only after the calls
    // above.
    return key;
}

}  // namespace

std::uint32_t addRawTransformation(short handle, const char* name)
{
    ST4_TRANSFORM record{};
    OS::copyText(record.szName, name);
    return addRaw(handle, record, record.ulTrfNum);
}

std::uint32_t addRawTransformationSet(short handle, const char* name, std::uint32_t ellipsoid)
{
    ST4_TRFSET record{};
    OS::copyText(record.szName, name);
    record.ulRef1 = ellipsoid;
    return addRaw(handle, record, record.ulTrfSetNum);
}

void addRawAbstractPoint(short handle, std::uint32_t uniqueId, const char* pointId)
{
    ST4_PNTINFO record{};
    record.ulPntNum = uniqueId;
    OS::copyText(record.szPointId, pointId);
    EXPECT_EQ(ST4_OK, ST4_Add(handle, record));
}

void addRawFreeCode(short handle, std::uint32_t uniqueId)
{
    ST4_FREECODE record{};
    record.ulFreeCodeNum = uniqueId;
    EXPECT_EQ(ST4_OK, ST4_Add(handle, record));
}

std::uint32_t addRawTechnicalPoint(short handle, const char* pointId)
{
    ST4_PNTINFO point{};
    OS::copyText(point.szPointId, pointId);
    ST4_COORD coordinate{};
    // The abstract point goes in first, since the coordinate stores its key.
    coordinate.ulAPntNum = addRaw(handle, point, point.ulPntNum);
    // addRaw does not fit here: ST4_Add takes two more arguments for a coordinate.
    EXPECT_EQ(ST4_OK, ST4_GetPrimaryKey(handle, coordinate));
    EXPECT_EQ(ST4_OK, ST4_Add(handle, coordinate, nullptr, nullptr));
    return coordinate.ulTPntNum;
}

}  // namespace OdmTest
