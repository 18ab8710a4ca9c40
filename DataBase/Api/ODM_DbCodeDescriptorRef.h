#pragma once
// The reference to a code of the job's code list.
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbCodeDescriptorRefC : public DbRefT<DbCodeDescriptorKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
