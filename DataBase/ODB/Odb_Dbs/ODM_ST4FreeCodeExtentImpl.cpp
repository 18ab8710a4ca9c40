#include "ODB/Odb_Dbs/ODM_ST4FreeCodeExtentImpl.h"

#include "ODB/Odb_Ool/ODM_Application.h"

#include <limits>

namespace ODM {

void ST4FreeCodeFilteringT::aimProbe(FreeCodeC& probe, const FreeCodeApplicationFilterC& filter, bool last)
{
    probe.setCreatorApplication(d_RefC<ApplicationC>(filter.getApplication()));
    // From the lowest time stamp: free codes stamped before the epoch of
    // the time scale are the application's too.
    probe.setTimeStamp(last ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest());
}

ST4_KEYTYPE ST4FreeCodeFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_FREECODE_TIME;
    case 2: return ST4_KEY_FREECODE_APPL_TIME;
    default: return ST4_KEY_FREECODE_NUMBER;
    }
}

}  // namespace ODM
