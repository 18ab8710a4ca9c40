#pragma once
// The extent of TESSEL models: ordered by unique id (sort key 0, the
// storage order) or name (1). TESSEL models have no filters: a selection
// given one walks every model.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TESSELModelMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4TESSELModelFamilyT = ST4UnfilteredFamilyT<ST4TESSELModelMapperC, ST4_KEY_TESSEL_NAME>;
using ST4TESSELModelIteratorImplC = ST4TESSELModelFamilyT::IteratorImplT;
using ST4TESSELModelExtentImplC = ST4FamilyExtentImplT<ST4TESSELModelFamilyT>;

}  // namespace ODM
