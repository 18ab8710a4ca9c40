#pragma once
// The extent of vectors: ordered by unique id (sort key 0, the storage
// order) or vector id (1). Vectors have no filters: a selection given one
// walks every vector.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"
#include "ODB/Odb_Dbs/ODM_ST4VectorMapper.h"

namespace ODM {

using ST4VectorFamilyT = ST4UnfilteredFamilyT<ST4VectorMapperC, ST4_KEY_VECTOR_ID>;
using ST4VectorIteratorImplC = ST4VectorFamilyT::IteratorImplT;
using ST4VectorExtentImplC = ST4FamilyExtentImplT<ST4VectorFamilyT>;

}  // namespace ODM
