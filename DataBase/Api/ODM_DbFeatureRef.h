#pragma once
// The reference to a feature of the job.
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbFeatureRefC : public DbRefT<DbFeatureKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
