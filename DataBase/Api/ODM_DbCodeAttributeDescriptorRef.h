#pragma once
// The reference to an attribute descriptor of a code.
#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbCodeAttributeDescriptorRefC : public DbRefT<DbCodeAttributeDescriptorKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
