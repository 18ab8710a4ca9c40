#pragma once
// All free codes of one job, selected through the free code filters.
#include "Api/ODM_DbFreeCodeFilter.h"
#include "Api/ODM_DbFreeCodeIterator.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbFreeCodeSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbFreeCodeExtentC : public DbExtentT<DbFreeCodeKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
