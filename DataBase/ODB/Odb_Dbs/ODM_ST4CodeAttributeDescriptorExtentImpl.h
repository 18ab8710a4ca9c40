#pragma once
// The extent of code attribute descriptors: ordered by unique id (sort key
// 0, the storage order) or code descriptor (1). The record layer has no
// filter for them: a selection's filters are tested on the loaded objects
// (ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"

namespace ODM {

using ST4CodeAttributeDescriptorFamilyT = ST4RestFilteredFamilyT<ST4CodeAttributeDescriptorFilteringT, ST4_KEY_ATTRDESCR_CODEDESCR>;

using ST4CodeAttributeDescriptorExtentImplC = ST4FamilyExtentImplT<ST4CodeAttributeDescriptorFamilyT>;

}  // namespace ODM
