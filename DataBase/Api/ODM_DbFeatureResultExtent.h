#pragma once
// All records of kind FeatureResult in one job.
#include "Api/ODM_DbFeatureResultIterator.h"
#include "Api/ODM_DbFeatureResultRef.h"
#include "Api/ODM_DbFeatureResultSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbFeatureResultExtentC : public DbExtentT<DbFeatureResultKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
