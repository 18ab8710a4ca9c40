#pragma once
// The reference to a code attached to a point, a free code or a feature.
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbCodeInstanceRefC : public DbRefT<DbCodeInstanceKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
