#pragma once
// The total-station measurements an application took, selected by the
// application filter on the owner and, by default, in the order of sort key
// 2 (application, then time); callers may narrow a selection or a count
// with a filter of their own.
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_FilteredObjectSet.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

#include <cstdint>
#include <memory>

namespace ODM {

extern template class FilteredObjectSetT<RexaMeasurementC, FT_RexaMeasurementList>;

class RexaMeasurementSetC : public FilteredObjectSetT<RexaMeasurementC, FT_RexaMeasurementList> {
public:
    static constexpr int32_t c_countKey = RexaMeasurementC::c_applicationTimeSortKey;

    // Bound by the owning application's constructors.
    explicit RexaMeasurementSetC(d_ObjectC* owner) : FilteredObjectSetT(owner) {}
    RexaMeasurementSetC(const RexaMeasurementSetC&) = delete;
    RexaMeasurementSetC& operator=(const RexaMeasurementSetC&) = delete;
    ~RexaMeasurementSetC() override = default;

    // Its exported handle, DbRexaMeasurementSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<RexaMeasurementC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }
};

}  // namespace ODM
