#pragma once
// Base of the sort criterion handles: a sort order and a sort key, which
// the storage maps to one of the class's record indexes.
#include "API_Base.h"

#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"

namespace ODM {

class DbAnySortCriterionC : public API::BaseC {
public:
    // The order with key 0.
    explicit DbAnySortCriterionC(SortorderEnumT order);
    // Wraps `impl` and takes it over.
    explicit DbAnySortCriterionC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    // Order and key of the source, in a criterion of its own.
    DbAnySortCriterionC(const DbAnySortCriterionC& other);
    DbAnySortCriterionC& operator=(const DbAnySortCriterionC& other);
    ~DbAnySortCriterionC() override = default;

    // Null (nothing raised) without criterion.
    [[nodiscard]] AnySortCriterionC* GetImpl() const { return dynamic_cast<AnySortCriterionC*>(API::BaseC::GetImpl()); }
};

}  // namespace ODM
