#pragma once
// The extent of transformations: ordered by unique id (sort key 0, the
// storage order) or name (1). The record layer has no filter for them: a
// selection's filters (status, kind) are tested on each loaded candidate.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationMapper.h"

namespace ODM {

using ST4TransformationIteratorImplC = ST4ObjectIteratorImplT<ST4TransformationMapperC>;

// No filter of transformations positions the iteration.
struct ST4TransformationFilteringT {
    using MapperT = ST4TransformationMapperC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TransformationExtentImpl";
};

using ST4TransformationFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4TransformationFilteringT>;

using ST4TransformationFamilyT = ST4RestFilteredFamilyT<ST4TransformationFilteringT, ST4_KEY_TRF_NAME>;

using ST4TransformationExtentImplC = ST4FamilyExtentImplT<ST4TransformationFamilyT>;

}  // namespace ODM
