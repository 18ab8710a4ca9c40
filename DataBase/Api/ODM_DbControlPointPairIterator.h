#pragma once
// An iterator over control point pairs.
#include "Api/ODM_DbControlPointPairRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbControlPointPairIteratorC : public DbIteratorT<DbControlPointPairKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
