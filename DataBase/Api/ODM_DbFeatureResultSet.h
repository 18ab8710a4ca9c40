#pragma once
// The feature results of one application, owned by the application.
#include "Api/ODM_DbFeatureResultExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_FeatureResultSet.h"

namespace ODM {

class DbFeatureResultSetC : public DbOwnedSetT<DbFeatureResultKindT, FeatureResultSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
