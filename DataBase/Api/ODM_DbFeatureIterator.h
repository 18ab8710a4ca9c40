#pragma once
// An iterator over features.
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbFeatureIteratorC : public DbIteratorT<DbFeatureKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
