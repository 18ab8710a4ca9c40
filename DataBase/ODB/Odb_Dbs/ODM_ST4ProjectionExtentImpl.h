#pragma once
// The extent of map projections: ordered by unique id (sort key 0, the
// storage order) or name (1). The record layer has no filter for them: a
// selection's filters (the status filter) are tested on the loaded
// projections.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4ProjectionMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"

namespace ODM {

using ST4ProjectionIteratorImplC = ST4ObjectIteratorImplT<ST4ProjectionMapperC>;

// No filter of projections positions the iteration.
struct ST4ProjectionFilteringT {
    using MapperT = ST4ProjectionMapperC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ProjectionExtentImpl";
};

using ST4ProjectionFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4ProjectionFilteringT>;

using ST4ProjectionFamilyT = ST4RestFilteredFamilyT<ST4ProjectionFilteringT, ST4_KEY_MAPPRJ_NAME>;

using ST4ProjectionExtentImplC = ST4FamilyExtentImplT<ST4ProjectionFamilyT>;

}  // namespace ODM
