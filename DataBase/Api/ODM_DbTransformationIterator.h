#pragma once
// An iterator over transformations.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbTransformationRef.h"

namespace ODM {

class DbTransformationIteratorC : public DbIteratorT<DbTransformationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
