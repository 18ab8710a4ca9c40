#pragma once
// The control point pairs of one transformation, owned by the
// transformation: its Select and Count sort by the transformation's number
// when no criterion is given, its SetupIterator by unique id; a transient
// transformation has none.
#include "Api/ODM_DbControlPointPairExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_ControlPointPairSet.h"

namespace ODM {

class DbControlPointPairSetC : public DbOwnedSetT<DbControlPointPairKindT, ControlPointPairSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
