#pragma once
// All map projections of one database. Select, SelectElement,
// ExistsElement and Count take its filters (null: all of them).
#include "Api/ODM_DbProjectionIterator.h"
#include "Api/ODM_DbProjectionFilter.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbProjectionSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbProjectionExtentC : public DbExtentT<DbProjectionKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
