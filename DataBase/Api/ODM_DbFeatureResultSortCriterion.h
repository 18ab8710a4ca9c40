#pragma once
// The order of the records of kind FeatureResult.
#include "Api/ODM_DbFeatureResult.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbFeatureResultSortCriterionC : public DbSortCriterionT<DbFeatureResultKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
