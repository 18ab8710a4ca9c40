#pragma once
// The order of features, one of DbFeatureC's seven keys; any other key
// sorts by unique id.
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbFeatureSortCriterionC : public DbSortCriterionT<DbFeatureKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
