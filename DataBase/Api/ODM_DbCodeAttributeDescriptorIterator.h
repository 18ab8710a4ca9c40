#pragma once
// An iterator over the records of kind CodeAttributeDescriptor.
#include "Api/ODM_DbCodeAttributeDescriptorRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbCodeAttributeDescriptorIteratorC : public DbIteratorT<DbCodeAttributeDescriptorKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
