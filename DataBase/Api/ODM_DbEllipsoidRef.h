#pragma once
// The reference to a reference ellipsoid.
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbEllipsoidRefC : public DbRefT<DbEllipsoidKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
