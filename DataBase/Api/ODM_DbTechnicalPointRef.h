#pragma once
// The reference to a technical point.
#include "Api/ODM_DbRefT.h"
#include "Api/ODM_DbTechnicalPoint.h"

namespace ODM {

class DbTechnicalPointRefC : public DbRefT<DbTechnicalPointKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
