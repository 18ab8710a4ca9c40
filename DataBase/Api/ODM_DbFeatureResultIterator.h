#pragma once
// An iterator over feature results.
#include "Api/ODM_DbFeatureResultRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbFeatureResultIteratorC : public DbIteratorT<DbFeatureResultKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
