#pragma once
// The control point pairs of one transformation, selected by the pairs'
// transformation reference and counted by sort key 1; callers may narrow
// a selection or a count with a filter of their own.
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_FilteredObjectSet.h"

#include <cstdint>
#include <memory>

namespace ODM {

extern template class FilteredObjectSetT<ControlPointPairC, FT_ControlPointPairList>;

class ControlPointPairSetC : public FilteredObjectSetT<ControlPointPairC, FT_ControlPointPairList> {
public:
    static constexpr int32_t c_countKey = ControlPointPairC::c_transformationSortKey;

    explicit ControlPointPairSetC(d_ObjectC* owner) : FilteredObjectSetT(owner) {}
    ControlPointPairSetC(const ControlPointPairSetC&) = delete;
    // Stays bound to its own owner.
    ControlPointPairSetC& operator=(const ControlPointPairSetC&) { return *this; }
    ~ControlPointPairSetC() override = default;

    // The bound handle, else a new one, owned by the set (made with the
    // public handles).
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<ControlPointPairC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }
};

}  // namespace ODM
