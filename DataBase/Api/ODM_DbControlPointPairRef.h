#pragma once
// The reference to a control point pair.
#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbControlPointPairRefC : public DbRefT<DbControlPointPairKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
