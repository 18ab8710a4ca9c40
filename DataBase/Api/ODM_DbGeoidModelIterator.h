#pragma once
// An iterator over geoid models.
#include "Api/ODM_DbGeoidModelRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbGeoidModelIteratorC : public DbIteratorT<DbGeoidModelKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
