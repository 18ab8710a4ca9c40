#pragma once
// The order a selection on an extent asks of the storage: a sort order and
// a sort key, which the storage maps to one of its record indexes. The
// typed criteria of each class keep the key within the class's keys.
#include "API_Base.h"

#include <cstdint>

namespace ODM {

enum SortorderEnumT : std::int32_t { SO_Ascending = 0, SO_Descending = 1 };

class AnySortCriterionC : public API::ImplObjectC {
public:
    AnySortCriterionC(const AnySortCriterionC& other) = default;
    AnySortCriterionC& operator=(const AnySortCriterionC& other);
    ~AnySortCriterionC() override = default;

    SortorderEnumT getSortOrder() const { return m_order; }
    std::int32_t getSortKey() const { return m_key; }

    // Each typed criterion makes its own handle.
    API::BaseC* GetApiBase() const override = 0;

protected:
    AnySortCriterionC(SortorderEnumT order, std::int32_t key) : m_order(order), m_key(key) {}

private:
    SortorderEnumT m_order;
    std::int32_t m_key;
};

}  // namespace ODM
