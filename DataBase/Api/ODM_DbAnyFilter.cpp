/*
 * Answers a filter handle's kind number and list question from its implementation object, fetched
 * through the checked GetImpl on each call.
 */
#include "Api/ODM_DbAnyFilter.h"

#include "Api/ODM_DbHandleError.h"

namespace ODM {

AnyFilterC* DbAnyFilterC::GetImpl() const
{
    return checkedImpl<AnyFilterC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbAnyFilter", __LINE__);
}

FilterTypeEnumT DbAnyFilterC::GetFilterType() const
{
    return GetImpl()->getFilterType();
}

bool DbAnyFilterC::IsFilterList() const
{
    return GetImpl()->isFilterList();
}

}  // namespace ODM
