#pragma once
// The order of road station equations: by unique id (key 0) or by
// centerline (1); any other key sorts by unique id.
#include "Api/ODM_DbRoadStationEquation.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbRoadStationEquationSortCriterionC : public DbSortCriterionT<DbRoadStationEquationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
