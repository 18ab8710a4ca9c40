#pragma once
// The root of the filters of one persistent class T: the untyped test
// checks the object's class (20003 null, 20005 another class) and hands it
// to the typed test. A filter that restricts or orders by position says so
// (isSpatialFilter), for the storage's spatial sort.
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_DomainClasses.h"

namespace ODM {

template <class T>
class FilterC : public AnyFilterC {
public:
    static constexpr DomainClassIDEnumT c_classId = DomainClassOfT<T>::value;

    using AnyFilterC::meets_condition;
    [[nodiscard]] bool meets_condition(const d_ObjectC* object) const override
    {
        checkObjectClass(object, c_classId);
        return meets_condition(static_cast<const T*>(object));
    }
    [[nodiscard]] virtual bool meets_condition(const T* object) const = 0;
    [[nodiscard]] virtual bool isSpatialFilter() const { return false; }

protected:
    FilterC(FilterTypeEnumT filterType, bool isList) : AnyFilterC(filterType, isList) {}
    FilterC(const FilterC& other) = default;
    FilterC& operator=(const FilterC& other) = default;
};

}  // namespace ODM
