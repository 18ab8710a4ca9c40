#pragma once
// The base of the sets of objects that belong to one owning persistent
// object (point results of an application, code instances of a point, ...).
// A set holds no objects: it knows its owner (not owned; bound by the
// owner's constructors) and asks the owner's database afresh on every call.
// Each set makes its own public handle.
#include "API_Base.h"

namespace ODM {

class d_DatabaseC;
class d_ObjectC;

class ResultSet_BaseC : public API::ImplObjectC {
public:
    explicit ResultSet_BaseC(d_ObjectC* owner) : m_owner(owner) {}
    ResultSet_BaseC(const ResultSet_BaseC&) = delete;
    // Each set stays bound to its own owner.
    ResultSet_BaseC& operator=(const ResultSet_BaseC&) { return *this; }
    ~ResultSet_BaseC() override = default;

    void setOwner(d_ObjectC* owner) { m_owner = owner; }
    d_ObjectC* getOwner() const { return m_owner; }
    // The owner's database; null when the owner belongs to none, is not
    // stored yet (unique id 0) or its database is closed: the set is empty.
    [[nodiscard]] d_DatabaseC* getDatabase() const;

    API::BaseC* GetApiBase() const override = 0;

private:
    d_ObjectC* m_owner;
};

}  // namespace ODM
