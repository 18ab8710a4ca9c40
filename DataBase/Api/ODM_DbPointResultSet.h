#pragma once
// The point results of one application, owned by the application: selected
// by the application and, by default, in the order of application, role
// name and sequence number (key 2). A selection or count may narrow them
// with a point result filter or list; a second application filter is
// refused (20023).
#include "Api/ODM_DbOwnedSetT.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "ODB/Odb_Ool/ODM_PointResultSet.h"

namespace ODM {

class DbPointResultSetC : public DbOwnedSetT<DbPointResultKindT, PointResultSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
