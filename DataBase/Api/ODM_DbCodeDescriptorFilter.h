#pragma once
// The base of the code descriptor filters (the kinds 701 and up); the
// concrete filters derive from it, the filter list of the kind too.
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbFilterT.h"

namespace ODM {

class DbCodeDescriptorFilterC : public DbFilterT<DbCodeDescriptorKindT> {
public:
    using DbFilterT::DbFilterT;
};

}  // namespace ODM
