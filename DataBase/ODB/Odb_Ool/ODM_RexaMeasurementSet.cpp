/*
 * Instantiates the set's template once for the program and supplies the filter that limits it to
 * its owner's measurements.
 */
#include "ODB/Odb_Ool/ODM_RexaMeasurementSet.h"

#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"

namespace ODM {

template class FilteredObjectSetT<RexaMeasurementC, FT_RexaMeasurementList>;

std::unique_ptr<FilterC<RexaMeasurementC>> RexaMeasurementSetC::makeParentFilter() const
{
    return std::make_unique<RexaMeasParentFilterC>(d_Ref_AnyC(getOwner()));
}

}  // namespace ODM
