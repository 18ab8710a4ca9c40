#pragma once
// The reference to a geoid model.
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbGeoidModelRefC : public DbRefT<DbGeoidModelKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
