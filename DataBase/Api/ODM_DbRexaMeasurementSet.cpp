/*
 * Links the implementation's measurement set to its API handle class.
 */
#include "Api/ODM_DbRexaMeasurementSet.h"

API::BaseC* ODM::RexaMeasurementSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbRexaMeasurementSetC>();
}
