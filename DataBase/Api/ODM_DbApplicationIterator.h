#pragma once
// An iterator over application records.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbApplicationIteratorC : public DbIteratorT<DbApplicationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
