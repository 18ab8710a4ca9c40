#pragma once
// An iterator over point results.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbPointResultRef.h"

namespace ODM {

class DbPointResultIteratorC : public DbIteratorT<DbPointResultKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
