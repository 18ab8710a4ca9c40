#pragma once
// The order of geoid models: by unique id (key 0, the order of creation) or by name
// (key 1); any other key sorts by unique id.
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbGeoidModelSortCriterionC : public DbSortCriterionT<DbGeoidModelKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
