/*
 * Leads from an owner's code instance set to its API handle.
 */
#include "Api/ODM_DbCodeInstanceSet.h"

API::BaseC* ODM::CodeInstanceSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeInstanceSetC>();
}
