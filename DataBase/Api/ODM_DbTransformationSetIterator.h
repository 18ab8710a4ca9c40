#pragma once
// An iterator over the records of kind TransformationSet.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbTransformationSetRef.h"

namespace ODM {

class DbTransformationSetIteratorC : public DbIteratorT<DbTransformationSetKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
