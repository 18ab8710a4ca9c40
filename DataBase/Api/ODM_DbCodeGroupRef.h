#pragma once
// The reference to a group of codes of the job's code list.
#include "Api/ODM_DbCodeGroup.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbCodeGroupRefC : public DbRefT<DbCodeGroupKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
