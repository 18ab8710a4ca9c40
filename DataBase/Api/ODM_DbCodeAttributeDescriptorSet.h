#pragma once
// The attribute descriptors of one code descriptor, owned by the code
// descriptor: selected by their code descriptor and counted in its order
// (key 1). A code that is not stored has none.
#include "Api/ODM_DbCodeAttributeDescriptorExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"

namespace ODM {

class DbCodeAttributeDescriptorSetC : public DbOwnedSetT<DbCodeAttributeDescriptorKindT, CodeAttributeDescriptorSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;
};

}  // namespace ODM
