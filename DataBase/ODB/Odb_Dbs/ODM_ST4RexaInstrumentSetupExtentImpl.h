#pragma once
// The extent of total-station set-ups: in unique-id order (the storage
// order) whatever the sort key; the class has no second index. They have
// no filters: a selection given one walks every record.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4RexaInstrumentSetupFamilyT = ST4UnfilteredFamilyT<ST4RexaInstrumentSetupMapperC, ST4_KEY_INSTRSETUP_NUMBER>;
using ST4RexaInstrumentSetupIteratorImplC = ST4RexaInstrumentSetupFamilyT::IteratorImplT;
using ST4RexaInstrumentSetupExtentImplC = ST4FamilyExtentImplT<ST4RexaInstrumentSetupFamilyT>;

}  // namespace ODM
