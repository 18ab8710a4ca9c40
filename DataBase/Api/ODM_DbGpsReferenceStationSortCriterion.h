#pragma once
// The order of GNSS reference stations: by unique id (key 0) or by
// reference id (key 1); any other key sorts by unique id.
#include "Api/ODM_DbGpsReferenceStation.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbGpsReferenceStationSortCriterionC : public DbSortCriterionT<DbGpsReferenceStationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
