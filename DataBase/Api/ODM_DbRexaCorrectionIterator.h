#pragma once
// An iterator over total-station correction sets.
#include "Api/ODM_DbRexaCorrectionRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbRexaCorrectionIteratorC : public DbIteratorT<DbRexaCorrectionKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
