#pragma once
// The order of total-station measurements: by unique id (key 0), result technical point (1)
// or application and time (2); any other key sorts by unique id.
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbRexaMeasurementSortCriterionC : public DbSortCriterionT<DbRexaMeasurementKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
