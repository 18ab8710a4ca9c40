#pragma once
// The reference to an abstract point.
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbAbstractPointRefC : public DbRefT<DbAbstractPointKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
