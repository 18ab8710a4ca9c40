#pragma once
// The reference to a transformation.
#include "Api/ODM_DbRefT.h"
#include "Api/ODM_DbTransformation.h"

namespace ODM {

class DbTransformationRefC : public DbRefT<DbTransformationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
