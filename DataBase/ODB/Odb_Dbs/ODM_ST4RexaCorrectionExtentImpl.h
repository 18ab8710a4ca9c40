#pragma once
// The extent of total-station correction sets: in unique-id order (the storage
// order) whatever the sort key; the class has no second index. They have
// no filters: a selection given one walks every record.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaCorrectionMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4RexaCorrectionFamilyT = ST4UnfilteredFamilyT<ST4RexaCorrectionMapperC, ST4_KEY_REXACORR_NUMBER>;
using ST4RexaCorrectionIteratorImplC = ST4RexaCorrectionFamilyT::IteratorImplT;
using ST4RexaCorrectionExtentImplC = ST4FamilyExtentImplT<ST4RexaCorrectionFamilyT>;

}  // namespace ODM
