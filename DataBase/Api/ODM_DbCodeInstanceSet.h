#pragma once
// The code instances of one owner (an abstract point, a free code or a
// feature), owned by the owner.
#include "Api/ODM_DbCodeInstanceExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_CodeInstanceSet.h"

namespace ODM {

class DbCodeInstanceSetC : public DbOwnedSetT<DbCodeInstanceKindT, CodeInstanceSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
