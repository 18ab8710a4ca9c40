#pragma once
// An iterator over the free codes of a job.
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbFreeCodeIteratorC : public DbIteratorT<DbFreeCodeKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
