/*
 * Supplies the parent filter by which the base class selects one owner's code instances.
 */
#include "ODB/Odb_Ool/ODM_CodeInstanceSet.h"

namespace ODM {

// The single instantiation that the header's extern template declaration relies on.
template class FilteredObjectSetT<CodeInstanceC, FT_CodeInstanceList>;

CodeInstanceSetC::CodeInstanceSetC(d_ObjectC* owner, CodeInstanceC::CodeOwnerTypeT ownerType)
    : FilteredObjectSetT(owner), m_ownerType(ownerType)
{
}

std::unique_ptr<FilterC<CodeInstanceC>> CodeInstanceSetC::makeParentFilter() const
{
    return std::make_unique<CodeInstParentFilterC>(d_Ref_AnyC(getOwner()), m_ownerType);
}

}  // namespace ODM
