#pragma once
// The reference to an application record.
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbApplicationRefC : public DbRefT<DbApplicationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
