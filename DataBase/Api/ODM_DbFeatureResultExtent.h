#pragma once
// All feature results of one job, selected by the role name, status and
// parent filters, which the storage turns into conditions the record layer
// tests while reading; a status bit other than 0x1 and 0x2 raises 20006
// when a selection starts.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbFeatureResultFilter.h"
#include "Api/ODM_DbFeatureResultIterator.h"
#include "Api/ODM_DbFeatureResultRef.h"
#include "Api/ODM_DbFeatureResultSortCriterion.h"

namespace ODM {

class DbFeatureResultExtentC : public DbExtentT<DbFeatureResultKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
