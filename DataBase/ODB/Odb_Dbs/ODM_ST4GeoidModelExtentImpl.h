#pragma once
// The extent of geoid models: ordered by unique id (sort key 0, the storage
// order) or name (1). Geoid models have no filters: a selection given one
// walks every model.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4GeoidModelMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4GeoidModelFamilyT = ST4UnfilteredFamilyT<ST4GeoidModelMapperC, ST4_KEY_GEOID_NAME>;
using ST4GeoidModelIteratorImplC = ST4GeoidModelFamilyT::IteratorImplT;
using ST4GeoidModelExtentImplC = ST4FamilyExtentImplT<ST4GeoidModelFamilyT>;

}  // namespace ODM
