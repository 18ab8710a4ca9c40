/*
 * Holds a sort order and key for handles that have no criterion class of their own. Construction
 * and copying make an untyped criterion; copying and assignment read the source through
 * criterionOf, which raises when there is none.
 */
#include "Api/ODM_DbAnySortCriterion.h"

#include "Api/ODM_DbHandleError.h"

namespace ODM {

namespace {

// A criterion of no class: what the untyped handle holds of its own.
class UntypedSortCriterionC : public AnySortCriterionC {
public:
    UntypedSortCriterionC(SortorderEnumT order, std::int32_t key) : AnySortCriterionC(order, key) {}
    API::BaseC* GetApiBase() const override { return API::ImplObjectC::GetApiBase(); }
};

// The handle's GetImpl answers null quietly, so this check stands between it and the dereference.
AnySortCriterionC& criterionOf(const DbAnySortCriterionC& handle)
{
    AnySortCriterionC* criterion = handle.GetImpl();
    if (criterion == nullptr) {
        raiseGetImplError("DataBase/Api/ODM_DbAnySortCriterion", __LINE__);
    }
    return *criterion;
}

}  // namespace

DbAnySortCriterionC::DbAnySortCriterionC(SortorderEnumT order) : API::BaseC(new UntypedSortCriterionC(order, 0))
{
}

// The copy is untyped even when the source's criterion has a class: only order and key are carried
// over.
DbAnySortCriterionC::DbAnySortCriterionC(const DbAnySortCriterionC& other)
    : API::BaseC(new UntypedSortCriterionC(criterionOf(other).getSortOrder(), criterionOf(other).getSortKey()))
{
}

DbAnySortCriterionC& DbAnySortCriterionC::operator=(const DbAnySortCriterionC& other)
{
    if (&other != this) {
        // Assigns through base references, so the target's criterion object keeps its class.
        criterionOf(*this) = criterionOf(other);
    }
    return *this;
}

}  // namespace ODM
