#pragma once
// The order of instrument information records: by unique id (key 0), whatever the key.
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbInstrumentInfoSortCriterionC : public DbSortCriterionT<DbInstrumentInfoKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
