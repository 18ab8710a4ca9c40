#pragma once
// All GNSS reference stations of one job. Stations have no filters:
// Select, SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbGpsReferenceStationIterator.h"
#include "Api/ODM_DbGpsReferenceStationRef.h"
#include "Api/ODM_DbGpsReferenceStationSortCriterion.h"

namespace ODM {

class DbGpsReferenceStationExtentC : public DbExtentT<DbGpsReferenceStationKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
