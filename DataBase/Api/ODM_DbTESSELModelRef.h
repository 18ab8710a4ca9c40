#pragma once
// The reference to a TESSEL model.
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbTESSELModelRefC : public DbRefT<DbTESSELModelKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
