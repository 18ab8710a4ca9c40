#pragma once
// An iterator over the records of kind CodeGroup.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbCodeGroupRef.h"

namespace ODM {

class DbCodeGroupIteratorC : public DbIteratorT<DbCodeGroupKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
