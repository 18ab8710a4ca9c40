#pragma once
// The order of ellipsoids: by unique id (key 0, the order of creation) or by name
// (key 1); any other key sorts by unique id.
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbEllipsoidSortCriterionC : public DbSortCriterionT<DbEllipsoidKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
