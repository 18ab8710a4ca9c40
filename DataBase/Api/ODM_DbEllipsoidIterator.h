#pragma once
// An iterator over ellipsoids.
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbEllipsoidIteratorC : public DbIteratorT<DbEllipsoidKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
