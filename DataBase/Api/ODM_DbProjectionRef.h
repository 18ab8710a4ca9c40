#pragma once
// The reference to a map projection.
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbProjectionRefC : public DbRefT<DbProjectionKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
