#pragma once
// The reference to a code recorded on its own in the job's log.
#include "Api/ODM_DbFreeCode.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbFreeCodeRefC : public DbRefT<DbFreeCodeKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
