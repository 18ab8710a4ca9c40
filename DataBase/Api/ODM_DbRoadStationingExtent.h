#pragma once
// All road stationing records of one job. The kind has no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbRoadStationingIterator.h"
#include "Api/ODM_DbRoadStationingRef.h"
#include "Api/ODM_DbRoadStationingSortCriterion.h"

namespace ODM {

class DbRoadStationingExtentC : public DbExtentT<DbRoadStationingKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
