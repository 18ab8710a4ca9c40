#pragma once
// An iterator over technical points.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbTechnicalPointRef.h"

namespace ODM {

class DbTechnicalPointIteratorC : public DbIteratorT<DbTechnicalPointKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
