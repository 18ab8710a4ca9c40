#pragma once
// An iterator over vectors.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbVector.h"

namespace ODM {

class DbVectorIteratorC : public DbIteratorT<DbVectorKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
