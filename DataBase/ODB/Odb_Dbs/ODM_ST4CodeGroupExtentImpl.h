#pragma once
// The extent of code groups: ordered by unique id (sort key 0, the storage
// order) or name (1). Code groups have no filters: a selection given one
// walks every code group.
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4CodeGroupFamilyT = ST4UnfilteredFamilyT<ST4CodeGroupMapperC, ST4_KEY_CODEGROUP_NAME>;
using ST4CodeGroupIteratorImplC = ST4CodeGroupFamilyT::IteratorImplT;
using ST4CodeGroupExtentImplC = ST4FamilyExtentImplT<ST4CodeGroupFamilyT>;

}  // namespace ODM
