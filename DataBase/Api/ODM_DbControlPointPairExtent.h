#pragma once
// All control point pairs of one database, walked, selected by status and
// transformation (ODM_DbControlPointPairFilter.h) and counted.
#include "Api/ODM_DbControlPointPairFilter.h"
#include "Api/ODM_DbControlPointPairIterator.h"
#include "Api/ODM_DbControlPointPairRef.h"
#include "Api/ODM_DbControlPointPairSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbControlPointPairExtentC : public DbExtentT<DbControlPointPairKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
