#pragma once
// The reference to a complete coordinate system.
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbTransformationSetRefC : public DbRefT<DbTransformationSetKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
