/*
 * Supplies the filter that ties a set to its owner, made anew from the current owner on each call
 * and handed to the caller.
 */
#include "ODB/Odb_Ool/ODM_ControlPointPairSet.h"

#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"

namespace ODM {

// Pairs with the extern template declaration in the header, which keeps including files from
// instantiating it themselves.
template class FilteredObjectSetT<ControlPointPairC, FT_ControlPointPairList>;

std::unique_ptr<FilterC<ControlPointPairC>> ControlPointPairSetC::makeParentFilter() const
{
    return std::make_unique<CtrlPntPairParentFilterC>(d_RefC<TransformationC>(d_Ref_AnyC(getOwner())));
}

}  // namespace ODM
