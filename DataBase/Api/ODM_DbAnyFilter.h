#pragma once
// Base of the filter handles: a filter's kind number, whether it is a list,
// and its clone.
#include "API_Base.h"

#include "ODB/Odb_Ool/ODM_AnyFilter.h"

namespace ODM {

class DbAnyFilterC : public API::BaseC {
public:
    // Wraps `impl` and takes it over.
    explicit DbAnyFilterC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    ~DbAnyFilterC() override = default;

    [[nodiscard]] FilterTypeEnumT GetFilterType() const;
    [[nodiscard]] bool IsFilterList() const;
    // A new filter of the same class and state (owned by the caller).
    [[nodiscard]] virtual DbAnyFilterC* Clone() const = 0;

    // 20003 without filter object.
    [[nodiscard]] AnyFilterC* GetImpl() const;

protected:
    // Without filter object: the derived handle sets it.
    DbAnyFilterC(const DbAnyFilterC& other) : API::BaseC(other) {}
    DbAnyFilterC& operator=(const DbAnyFilterC&) { return *this; }
};

}  // namespace ODM
