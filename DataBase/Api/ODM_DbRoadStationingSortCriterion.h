#pragma once
// The order of road stationing records: by unique id (key 0), by polyline,
// scope and station from (1) or by polyline and segment (2); any other key
// sorts by unique id.
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbRoadStationingSortCriterionC : public DbSortCriterionT<DbRoadStationingKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
