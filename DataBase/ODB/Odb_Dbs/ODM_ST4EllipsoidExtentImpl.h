#pragma once
// The extent of ellipsoids: ordered by unique id (sort key 0, the storage
// order) or name (1). Ellipsoids have no filters: a selection given one
// walks every ellipsoid.
#include "ODB/Odb_Dbs/ODM_ST4EllipsoidMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4EllipsoidIteratorImplC = ST4ObjectIteratorImplT<ST4EllipsoidMapperC>;

using ST4EllipsoidFamilyT = ST4UnfilteredFamilyT<ST4EllipsoidMapperC, ST4_KEY_ELLIPSOID_NAME>;
using ST4EllipsoidExtentImplC = ST4FamilyExtentImplT<ST4EllipsoidFamilyT>;

}  // namespace ODM
