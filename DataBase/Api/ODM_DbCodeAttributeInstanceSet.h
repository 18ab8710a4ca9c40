#pragma once
// The attribute values of one code instance, owned by the code instance:
// selected by their code instance and counted in its order (key 1). A code
// instance that is not stored has none.
#include "Api/ODM_DbCodeAttributeDescriptorRef.h"
#include "Api/ODM_DbCodeAttributeInstanceExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"

namespace ODM {

class DbCodeAttributeInstanceSetC : public DbOwnedSetT<DbCodeAttributeInstanceKindT, CodeAttributeInstanceSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;

    // Walks `iterator` from its first element to the value of `descriptor`
    // (the same job, class and unique id) and leaves it there; false, the
    // iterator at its end, when its selection holds none. 20009 for an
    // iterator that was never set up.
    [[nodiscard]] static bool FindByCodeAttributeDescriptor(DbCodeAttributeInstanceIteratorC& iterator,
                                                            const DbCodeAttributeDescriptorRefC& descriptor);
};

}  // namespace ODM
