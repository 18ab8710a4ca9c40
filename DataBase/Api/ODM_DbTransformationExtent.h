#pragma once
// All transformations of one database, walked, selected by status and kind
// (ODM_DbTransformationFilter.h), counted and found by name.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbTransformationFilter.h"
#include "Api/ODM_DbTransformationIterator.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSortCriterion.h"

namespace ODM {

class DbTransformationExtentC : public DbExtentT<DbTransformationKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
