#pragma once
// The reference to a feature relation.
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbFeatureRelationRefC : public DbRefT<DbFeatureRelationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
