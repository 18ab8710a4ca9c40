#pragma once
// The extent of road stationings: ordered by unique id (sort key 0, the
// storage order), by polyline, scope and station from (1) or by polyline
// and segment (2). Stationings have no filters: a selection given one
// walks every stationing.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RoadStationingMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

struct ST4RoadStationingFamilyT : ST4UnfilteredFamilyT<ST4RoadStationingMapperC, ST4_KEY_ROADSTAT_LINE_STATION> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
};

using ST4RoadStationingIteratorImplC = ST4RoadStationingFamilyT::IteratorImplT;
using ST4RoadStationingExtentImplC = ST4FamilyExtentImplT<ST4RoadStationingFamilyT>;

}  // namespace ODM
