#pragma once
// An iterator over TESSEL models.
#include "Api/ODM_DbTESSELModelRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbTESSELModelIteratorC : public DbIteratorT<DbTESSELModelKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
