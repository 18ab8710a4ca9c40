#pragma once
// The code descriptor filters that must all hold (filter kind 700).
#include "Api/ODM_DbCodeDescriptorFilter.h"
#include "Api/ODM_DbFilterListT.h"

namespace ODM {

class DbCodeDescriptorFilterListC : public DbFilterListT<DbCodeDescriptorKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbCodeDescriptorFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
