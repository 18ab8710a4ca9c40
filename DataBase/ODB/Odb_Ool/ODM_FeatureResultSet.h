#pragma once
// The feature results of one application: those whose application is the
// owner, counted by sort key 1; callers may narrow a selection or a count
// with a filter of their own (role name, status).
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FilteredObjectSet.h"

#include <cstdint>
#include <memory>

namespace ODM {

extern template class FilteredObjectSetT<FeatureResultC, FT_FeatureResultList>;

class FeatureResultSetC : public FilteredObjectSetT<FeatureResultC, FT_FeatureResultList> {
public:
    static constexpr std::int32_t c_countKey = FeatureResultC::c_applicationRoleSortKey;

    // Bound by the application's constructors to the application.
    explicit FeatureResultSetC(d_ObjectC* owner) : FilteredObjectSetT(owner) {}
    FeatureResultSetC(const FeatureResultSetC&) = delete;
    FeatureResultSetC& operator=(const FeatureResultSetC&) = delete;
    ~FeatureResultSetC() override = default;

    // Its exported handle, DbFeatureResultSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<FeatureResultC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }
};

}  // namespace ODM
