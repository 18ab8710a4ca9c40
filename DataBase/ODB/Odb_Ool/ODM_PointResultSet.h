#pragma once
// The point results of one application: those whose application is the
// owner, by default in the order of sort key 2; callers may narrow a
// selection or a count with a filter of their own (role name, flags).
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_FilteredObjectSet.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"

#include <cstdint>
#include <memory>

namespace ODM {

extern template class FilteredObjectSetT<PointResultC, FT_PointResultList>;

class PointResultSetC : public FilteredObjectSetT<PointResultC, FT_PointResultList> {
public:
    static constexpr std::int32_t c_countKey = PointResultC::c_applicationRoleSortKey;

    // Bound by the application's constructors to the application.
    explicit PointResultSetC(d_ObjectC* owner) : FilteredObjectSetT(owner) {}
    PointResultSetC(const PointResultSetC&) = delete;
    PointResultSetC& operator=(const PointResultSetC&) = delete;
    ~PointResultSetC() override = default;

    // Its exported handle, DbPointResultSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<PointResultC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }
};

}  // namespace ODM
