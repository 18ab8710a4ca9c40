#pragma once
// An untyped reference to a persistent object: its object id and, once
// resolved, the object in memory (not owned). Resolving goes through the
// calling task's current transaction, which returns the object it holds or
// loads it; pointers become stale when that transaction ends, ids do not.
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null)
// until the exported reference handle exists.
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include "API_Base.h"

namespace ODM {

class d_Ref_AnyC : public API::ImplObjectC {
public:
    d_Ref_AnyC() = default;
    d_Ref_AnyC(const d_Ref_AnyC& other) = default;
    explicit d_Ref_AnyC(const d_ObjectC::ObjectIdC& id);
    explicit d_Ref_AnyC(d_ObjectC* object);
    d_Ref_AnyC& operator=(const d_Ref_AnyC& other) = default;
    ~d_Ref_AnyC() override = default;

    void set_object_id(const d_ObjectC::ObjectIdC& id) { m_id = id; }
    void set_object(d_ObjectC* object);
    void clear();
    bool is_null() const { return m_id.is_null() && m_object == nullptr; }
    bool operator!() const { return is_null(); }
    bool has_object_id() const { return !m_id.is_null(); }
    d_ObjectC::ObjectIdC get_object_id() const { return m_id; }
    bool operator==(const d_Ref_AnyC& other) const;
    bool operator!=(const d_Ref_AnyC& other) const { return !(*this == other); }

    // Resolves through the current transaction; the id used goes to `out`.
    [[nodiscard]] d_ObjectC* get_object(d_ObjectC::ObjectIdC* out = nullptr) const;
    // Resolves and keeps the object and the id it is known under.
    d_ObjectC* load_object();
    void check_class_id(DomainClassIDEnumT expected) const;
    void assign_object(d_ObjectC* object, DomainClassIDEnumT expected);
    // Takes the object's id once it has been stored; whether it has one now.
    bool sync_object_id();
    // False for a transient reference and for an object not in the database.
    [[nodiscard]] bool is_in_db() const;
    // Whether the object is in memory in the current transaction.
    [[nodiscard]] bool is_loaded() const;
    // Deletes the object from its database (through its destructor).
    void delete_object();

private:
    d_ObjectC* m_object = nullptr;
    d_ObjectC::ObjectIdC m_id;
};

} // namespace ODM
