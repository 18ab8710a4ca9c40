#pragma once
// The order of total-station correction sets: by unique id (key 0), whatever the key.
#include "Api/ODM_DbRexaCorrection.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbRexaCorrectionSortCriterionC : public DbSortCriterionT<DbRexaCorrectionKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
