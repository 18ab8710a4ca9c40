#pragma once
// The handle family of one record kind is described by a kind struct, which
// the family's templates (record, reference, extent, iterator, filter,
// filter list, sort criterion) take as their one parameter:
//
//   struct DbJobAttachmentKindT {
//       using Impl = JobAttachmentC;                       // persistent class
//       using Record = DbJobAttachmentC;                   // DbRecordT<Kind>
//       using Ref = DbJobAttachmentRefC;                   // DbRefT<Kind>
//       using Extent = DbJobAttachmentExtentC;             // DbExtentT<Kind>
//       using Iterator = DbJobAttachmentIteratorC;         // DbIteratorT<Kind>
//       using SortCriterion = DbJobAttachmentSortCriterionC;  // DbSortCriterionT<Kind>
//       using Filter = DbJobAttachmentFilterC;             // DbFilterT<Kind>, or only declared
//       static constexpr bool c_hasFilters = false;
//       static constexpr const char* c_name = "JobAttachment";
//   };
//
// A kind with filters adds `using FilterList = ...` (DbFilterListT<Kind>)
// and `static constexpr std::int32_t c_filterBase` (its list's filter
// type). Kinds reached only through others (the job, abstract points) leave
// out Extent, Iterator and SortCriterion. Each handle class derives from
// its template and takes the template's constructors (`using`), the
// reference also its assignment from an object (`using DbRefT::operator=`);
// its source file carries the class's name, which errors of the template
// name too.
// registerKindHandles<Kind>() enters the family's handle makers (once, when
// the library is loaded).
#include "ODB/Odb_Ool/ODM_HandleFactories.h"

#include <cstdint>

namespace ODM {

namespace kind_detail {

template <class Handle>
API::BaseC* makeHandle(API::ImplObjectC* impl)
{
    return new Handle(impl);
}

}  // namespace kind_detail

template <class Kind>
bool registerKindHandles()
{
    constexpr std::int32_t classId = Kind::Impl::c_classId;
    bool entered = setHandleMaker(HandleRoleT::Record, classId, &kind_detail::makeHandle<typename Kind::Record>);
    entered = setHandleMaker(HandleRoleT::Reference, classId, &kind_detail::makeHandle<typename Kind::Ref>) && entered;
    if constexpr (requires { typename Kind::Extent; }) {
        entered = setHandleMaker(HandleRoleT::Extent, classId, &kind_detail::makeHandle<typename Kind::Extent>) &&
                  entered;
        entered =
            setHandleMaker(HandleRoleT::Iterator, classId, &kind_detail::makeHandle<typename Kind::Iterator>) &&
            entered;
        entered = setHandleMaker(HandleRoleT::SortCriterion, classId,
                                 &kind_detail::makeHandle<typename Kind::SortCriterion>) &&
                  entered;
    }
    if constexpr (Kind::c_hasFilters) {
        entered = setHandleMaker(HandleRoleT::FilterList, classId,
                                 &kind_detail::makeHandle<typename Kind::FilterList>) &&
                  entered;
    }
    return entered;
}

}  // namespace ODM
