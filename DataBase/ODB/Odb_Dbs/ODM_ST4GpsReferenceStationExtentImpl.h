#pragma once
// The extent of GNSS reference stations: ordered by unique id (sort key 0,
// the storage order) or reference id (1). Reference stations have no
// filters: a selection given one walks every station.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4GpsReferenceStationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4GpsReferenceStationFamilyT = ST4UnfilteredFamilyT<ST4GpsReferenceStationMapperC, ST4_KEY_REFSTATION_ID>;
using ST4GpsReferenceStationIteratorImplC = ST4GpsReferenceStationFamilyT::IteratorImplT;
using ST4GpsReferenceStationExtentImplC = ST4FamilyExtentImplT<ST4GpsReferenceStationFamilyT>;

}  // namespace ODM
