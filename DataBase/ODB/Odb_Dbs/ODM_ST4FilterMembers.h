#pragma once
// How the filter mappers walk a selection's filters: one filter, or each
// member of a list of them (the class's typed list ListT or an untyped
// list). A list of another class, a null member or a list inside the list
// can be neither mapped nor tested: 20005 with the mapper's source. A list
// holds one filter of each kind (the rule of the filter lists): an untyped
// list with a second one is refused (20023) before anything is mapped, so
// the second never replaces the first's condition.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"

#include <algorithm>

namespace ODM {

template <class ListT, class MapT>
void mapEachFilter(const AnyFilterC& filter, const char* source, MapT&& map)
{
    if (!filter.isFilterList()) {
        map(filter);
        return;
    }
    const std::vector<AnyFilterC*>* members = nullptr;
    if (const auto* list = dynamic_cast<const ListT*>(&filter)) {
        members = &list->members().getMembers();
    } else if (const auto* list = dynamic_cast<const AnyFilterListC*>(&filter)) {
        members = &list->getMembers();
    } else {
        DbErrorC::throwSpecializedError(20005, "", "", source, __LINE__);
    }
    for (auto member = members->begin(); member != members->end(); ++member) {
        if (*member == nullptr || (*member)->isFilterList()) {
            DbErrorC::throwSpecializedError(20005, "", "", source, __LINE__);
        }
        const auto sameKind = [member](const AnyFilterC* earlier) {
            return earlier->getFilterType() == (*member)->getFilterType();
        };
        if (std::any_of(members->begin(), member, sameKind)) {
            DbErrorC::throwSpecializedError(20023, "", "", source, __LINE__);
        }
    }
    for (const AnyFilterC* member : *members) {
        map(*member);
    }
}

}  // namespace ODM
