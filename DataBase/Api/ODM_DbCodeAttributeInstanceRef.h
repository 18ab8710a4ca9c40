#pragma once
// The reference to an attribute value of a code instance.
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbCodeAttributeInstanceRefC : public DbRefT<DbCodeAttributeInstanceKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
