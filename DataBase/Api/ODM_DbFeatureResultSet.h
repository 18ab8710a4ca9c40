#pragma once
// The feature results of one application, owned by the application: by
// role name unless another order is given. Select and Count narrow them
// with a caller's filter (a second parent filter raises 20023). An
// application not stored in a job has an empty set.
#include "Api/ODM_DbFeatureResultExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_FeatureResultSet.h"

namespace ODM {

class DbFeatureResultSetC : public DbOwnedSetT<DbFeatureResultKindT, FeatureResultSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
