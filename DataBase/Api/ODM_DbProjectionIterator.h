#pragma once
// An iterator over map projections.
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbProjectionIteratorC : public DbIteratorT<DbProjectionKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
