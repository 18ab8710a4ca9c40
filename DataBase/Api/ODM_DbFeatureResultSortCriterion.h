#pragma once
// The order of feature results: by unique id (key 0), by application and
// role name (1), by application and time stamp (2) or by feature (3); any
// other key sorts by unique id.
#include "Api/ODM_DbFeatureResult.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbFeatureResultSortCriterionC : public DbSortCriterionT<DbFeatureResultKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
