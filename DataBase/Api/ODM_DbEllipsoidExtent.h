#pragma once
// All ellipsoids of one database. Ellipsoids have no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbEllipsoidIterator.h"
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbEllipsoidSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbEllipsoidExtentC : public DbExtentT<DbEllipsoidKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
