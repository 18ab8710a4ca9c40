#pragma once
// The factories that give an internal object of the object layer (a
// persistent record, typed reference, extent, iterator, sort criterion or
// filter list) its public handle, chosen by the domain class id of the
// object's class.
//
// Which class ids a role serves is fixed here: records and references 1 to
// 31; extents,
// iterators and sort criteria every class but abstract points (1) and the
// job (4); filter lists the fifteen filterable classes. A factory asked for
// an id it does not serve answers null and raises nothing.
//
// The handle classes live with their record families, which enter a maker
// for each (role, class id) they provide when the library is loaded; an id
// that is served but whose family has entered no maker yet answers null as
// well (GetApiBase then gives the bound handle or null, as before handles
// exist).
#include "API_Base.h"

#include <cstdint>

namespace ODM {

enum class HandleRoleT { Reference, Extent, Iterator, SortCriterion, FilterList, Record };

// A new handle that adopts `impl` (the handle's constructor from it).
using HandleMakerT = API::BaseC* (*)(API::ImplObjectC* impl);

[[nodiscard]] bool servesClassId(HandleRoleT role, std::int32_t classId);
// Enters (or, with null, takes out) the maker of one role's handle of one
// class; false, and nothing entered, for an id the role does not serve.
bool setHandleMaker(HandleRoleT role, std::int32_t classId, HandleMakerT maker);
// The maker entered for one role of one class, or null.
[[nodiscard]] HandleMakerT getHandleMaker(HandleRoleT role, std::int32_t classId);

[[nodiscard]] API::BaseC* CreateRecordHandleByClassId(std::int32_t classId, API::ImplObjectC* impl);
[[nodiscard]] API::BaseC* CreateRefHandleByClassId(std::int32_t classId, API::ImplObjectC* impl);
[[nodiscard]] API::BaseC* CreateExtentHandleByClassId(std::int32_t classId, API::ImplObjectC* impl);
[[nodiscard]] API::BaseC* CreateIteratorHandleByClassId(std::int32_t classId, API::ImplObjectC* impl);
[[nodiscard]] API::BaseC* CreateSortCriterionHandleByClassId(std::int32_t classId, API::ImplObjectC* impl);
[[nodiscard]] API::BaseC* CreateFilterListHandleByClassId(std::int32_t classId, API::ImplObjectC* impl);

}  // namespace ODM
