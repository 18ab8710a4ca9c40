#pragma once
// The extent of total-station calibrations: in unique-id order (the storage
// order) whatever the sort key; the class has no second index. They have
// no filters: a selection given one walks every record.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaCalibrationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4RexaCalibrationFamilyT = ST4UnfilteredFamilyT<ST4RexaCalibrationMapperC, ST4_KEY_REXACALIB_NUMBER>;
using ST4RexaCalibrationIteratorImplC = ST4RexaCalibrationFamilyT::IteratorImplT;
using ST4RexaCalibrationExtentImplC = ST4FamilyExtentImplT<ST4RexaCalibrationFamilyT>;

}  // namespace ODM
