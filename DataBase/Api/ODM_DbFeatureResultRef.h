#pragma once
// The reference to a result an application stored for a feature.
#include "Api/ODM_DbFeatureResult.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbFeatureResultRefC : public DbRefT<DbFeatureResultKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
