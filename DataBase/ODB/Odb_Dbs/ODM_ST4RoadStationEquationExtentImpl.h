#pragma once
// The extent of road station equations: ordered by unique id (sort key 0,
// the storage order) or by centerline (1). Station equations have no
// filters: a selection given one walks every equation.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationEquationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4RoadStationEquationFamilyT = ST4UnfilteredFamilyT<ST4RoadStationEquationMapperC, ST4_KEY_ROADEQ_CLINE>;
using ST4RoadStationEquationIteratorImplC = ST4RoadStationEquationFamilyT::IteratorImplT;
using ST4RoadStationEquationExtentImplC = ST4FamilyExtentImplT<ST4RoadStationEquationFamilyT>;

}  // namespace ODM
