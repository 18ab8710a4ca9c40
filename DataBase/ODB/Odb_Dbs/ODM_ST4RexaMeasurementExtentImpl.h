#pragma once
// The extent of total-station measurements: ordered by unique id (sort key
// 0, the storage order, and every key past 2), result technical point (1)
// or application and time stamp (2). Every measurement filter becomes the
// record layer's measurement filter; any other filter is refused (20005).
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

// The iterator implementation of a class without filters in memory; the
// keys and the record iterator are the family's own.
struct ST4RexaMeasurementFamilyT : ST4UnfilteredFamilyT<ST4RexaMeasurementMapperC, ST4_KEY_REXAMEAS_POINT> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    // With a filter that sets a condition the filtered record iterator.
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
};

using ST4RexaMeasurementIteratorImplC = ST4RexaMeasurementFamilyT::IteratorImplT;
using ST4RexaMeasurementExtentImplC = ST4FamilyExtentImplT<ST4RexaMeasurementFamilyT>;

}  // namespace ODM
