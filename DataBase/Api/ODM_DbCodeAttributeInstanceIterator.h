#pragma once
// An iterator over the records of kind CodeAttributeInstance.
#include "Api/ODM_DbCodeAttributeInstanceRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbCodeAttributeInstanceIteratorC : public DbIteratorT<DbCodeAttributeInstanceKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
