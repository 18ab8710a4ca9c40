#pragma once
// An iterator over the records of kind CodeInstance.
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbCodeInstanceIteratorC : public DbIteratorT<DbCodeInstanceKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
