#pragma once
// The extent of point results: ordered by unique id (sort key 0, the
// storage order), technical point (1), application, role name and sequence
// number (2) or application and time stamp (3). Every point result filter
// becomes the record layer's point result filter; any other filter is
// refused (20005).
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4PointResultMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

// The iterator implementation of a class without filters in memory; the
// keys and the record iterator are the family's own.
struct ST4PointResultFamilyT : ST4UnfilteredFamilyT<ST4PointResultMapperC, ST4_KEY_PNTRES_POINT> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    // With a filter that sets a condition the filtered record iterator.
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
};

using ST4PointResultIteratorImplC = ST4PointResultFamilyT::IteratorImplT;
using ST4PointResultExtentImplC = ST4FamilyExtentImplT<ST4PointResultFamilyT>;

}  // namespace ODM
