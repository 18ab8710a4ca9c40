#pragma once
// A filter of class T that only carries parameters: the storage's class
// mapper turns it into a record-layer filter when a select or count is
// made, so its own object test is never consulted and answers false.
#include "ODB/Odb_Ool/ODM_Filter.h"

namespace ODM {

template <class T>
class RecordFilterT : public FilterC<T> {
public:
    using FilterC<T>::meets_condition;
    [[nodiscard]] bool meets_condition(const T* /*object*/) const override { return false; }

protected:
    explicit RecordFilterT(FilterTypeEnumT filterType) : FilterC<T>(filterType, false) {}
    RecordFilterT(const RecordFilterT& other) = default;
    RecordFilterT& operator=(const RecordFilterT& other) = default;
};

}  // namespace ODM
