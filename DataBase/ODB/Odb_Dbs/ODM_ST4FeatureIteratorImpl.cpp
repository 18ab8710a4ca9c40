#include "ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl.h"

#include <limits>

namespace ODM {

void ST4FeatureFilteringT::aimProbe(FeatureC& probe, const FeatureApplicationFilterC& filter, bool last)
{
    probe.setCreatorApplication(filter.getApplication());
    // From the lowest creation time: features created before the epoch of
    // the time scale are the application's too.
    probe.setCreationTime(last ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest());
}

}  // namespace ODM
