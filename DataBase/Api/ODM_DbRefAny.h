#pragma once
// An untyped reference to a record: its object id (and the object once
// known). Copies are values of their own.
#include "API_Base.h"

namespace ODM {

class DbObjectC;
class d_Ref_AnyC;

class DbRefAnyC : public API::BaseC {
public:
    // Null.
    DbRefAnyC();
    // To the handle's object (null for a null handle or one without object).
    explicit DbRefAnyC(DbObjectC* object);
    // Wraps `impl` and takes it over.
    explicit DbRefAnyC(API::ImplObjectC* impl);
    DbRefAnyC(const DbRefAnyC& other);
    DbRefAnyC& operator=(const DbRefAnyC& other);
    ~DbRefAnyC() override = default;

    void Clear();
    [[nodiscard]] bool IsNull() const;
    // Whether the record exists in its database: false for a null
    // reference and for a record the storage does not have; any other
    // failure (no transaction, a job no longer open, the storage's own)
    // passes to the caller rather than pass for a missing record.
    [[nodiscard]] bool IsInDB() const;
    // Deletes the record referred to; nothing for a null reference.
    void DeleteObject();

    // 20003 without reference object.
    [[nodiscard]] d_Ref_AnyC* GetImpl() const;
};

}  // namespace ODM
