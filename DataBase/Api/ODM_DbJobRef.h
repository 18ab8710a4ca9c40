#pragma once
// The reference to a job record.
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbJobRefC : public DbRefT<DbJobKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
