#pragma once
// An iterator over feature relations.
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbFeatureRelationIteratorC : public DbIteratorT<DbFeatureRelationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
