#pragma once
// An iterator over instrument information records.
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbInstrumentInfoIteratorC : public DbIteratorT<DbInstrumentInfoKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
