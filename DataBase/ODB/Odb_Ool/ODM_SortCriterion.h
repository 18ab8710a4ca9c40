#pragma once
// The sort criterion of persistent class T. A key outside the class's keys
// (0 .. T::c_sortKeyCount - 1, negative ones too) sorts by key 0. Its
// public handle comes from the sort-criterion handle factory.
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_DomainClasses.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"

namespace ODM {

template <class T>
class SortCriterionC : public AnySortCriterionC {
public:
    static constexpr DomainClassIDEnumT c_classId = DomainClassOfT<T>::value;

    SortCriterionC() : AnySortCriterionC(SO_Ascending, 0) {}
    explicit SortCriterionC(SortorderEnumT order) : AnySortCriterionC(order, 0) {}
    SortCriterionC(SortorderEnumT order, std::int32_t key)
        : AnySortCriterionC(order, key >= 0 && key < T::c_sortKeyCount ? key : 0)
    {
    }
    SortCriterionC(const SortCriterionC& other) = default;
    SortCriterionC& operator=(const SortCriterionC& other) = default;
    ~SortCriterionC() override = default;

    API::BaseC* GetApiBase() const override
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            return handle;
        }
        return CreateSortCriterionHandleByClassId(c_classId, const_cast<SortCriterionC*>(this));
    }
};

}  // namespace ODM
