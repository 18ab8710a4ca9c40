#pragma once
// An iterator over the codes of a code list.
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbCodeDescriptorIteratorC : public DbIteratorT<DbCodeDescriptorKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
