#pragma once
// The extent of transformation sets: ordered by unique id (sort key 0, the
// storage order) or name (1). Sets have no filters: a selection given one
// walks every set.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationSetMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4TransformationSetIteratorImplC = ST4ObjectIteratorImplT<ST4TransformationSetMapperC>;

using ST4TransformationSetFamilyT = ST4UnfilteredFamilyT<ST4TransformationSetMapperC, ST4_KEY_TRFSET_NAME>;
using ST4TransformationSetExtentImplC = ST4FamilyExtentImplT<ST4TransformationSetFamilyT>;

}  // namespace ODM
