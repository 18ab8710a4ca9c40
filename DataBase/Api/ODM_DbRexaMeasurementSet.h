#pragma once
// The total-station measurements of one application, owned by the
// application: selected by the application and, by default, in the order
// of application and time (key 2). A selection or count may narrow them
// with a measurement filter or list; a second application filter is
// refused (20023).
#include "Api/ODM_DbOwnedSetT.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementSet.h"

namespace ODM {

class DbRexaMeasurementSetC : public DbOwnedSetT<DbRexaMeasurementKindT, RexaMeasurementSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
