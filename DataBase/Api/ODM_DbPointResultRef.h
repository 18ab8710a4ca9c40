#pragma once
// The reference to a point result.
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbPointResultRefC : public DbRefT<DbPointResultKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
