#pragma once
// An untyped reference to a persistent object: its object id and, once
// resolved, the object in memory (not owned). Resolving goes through the
// calling task's current transaction, which returns the object it holds or
// loads it; pointers become stale when that transaction ends, ids do not.
//
// A reference made from an object the storage has not numbered yet shares
// the object's identity (ODM_d_Object.h): it never reads the object once
// it is freed, and after the commit that numbered it the reference is one
// by that id, valid in later transactions as any other. An object whose
// transaction ended without storing it resolves to null.
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null)
// until the exported reference handle exists.
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include "API_Base.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace ODM {

class d_Ref_AnyC : public API::ImplObjectC {
public:
    d_Ref_AnyC() = default;
    d_Ref_AnyC(const d_Ref_AnyC& other) = default;
    // Takes the id and the object over: the source is the null reference
    // afterwards (its handle stays its own).
    d_Ref_AnyC(d_Ref_AnyC&& other) noexcept
        : API::ImplObjectC(other),
          m_object(std::exchange(other.m_object, nullptr)),
          m_id(std::move(other.m_id)),
          m_identity(std::move(other.m_identity))
    {
    }
    explicit d_Ref_AnyC(d_ObjectC::ObjectIdC id) : m_id(std::move(id)) {}
    explicit d_Ref_AnyC(d_ObjectC* object);
    d_Ref_AnyC& operator=(const d_Ref_AnyC& other) = default;
    // Takes the id and the object over as the move constructor does: the
    // source is the null reference afterwards, each keeps its handle, and
    // what this one held (its database among it) is let go. Moving a
    // reference into itself changes nothing.
    d_Ref_AnyC& operator=(d_Ref_AnyC&& other) noexcept
    {
        if (this != &other) {
            m_object = std::exchange(other.m_object, nullptr);
            m_id = std::move(other.m_id);
            m_identity = std::move(other.m_identity);
        }
        return *this;
    }
    ~d_Ref_AnyC() override = default;

    void set_object_id(const d_ObjectC::ObjectIdC& id) { m_id = id; }
    void set_object(d_ObjectC* object);
    // Inline, as the comparison, so that values holding references (the
    // variants of stored blocks) copy and compare without the transaction.
    void clear()
    {
        m_id.clear();
        m_object = nullptr;
        m_identity.reset();
    }
    bool is_null() const { return known_id().is_null() && m_object == nullptr; }
    bool operator!() const { return is_null(); }
    bool has_object_id() const { return !known_id().is_null(); }
    d_ObjectC::ObjectIdC get_object_id() const { return known_id(); }
    // Neither has a number: the same object (by its identity, as a freed
    // object's address may be another's); else the same id.
    bool operator==(const d_Ref_AnyC& other) const
    {
        if (known_id().is_null() && other.known_id().is_null()) {
            return m_object == other.m_object && m_identity == other.m_identity;
        }
        return known_id() == other.known_id();
    }
    bool operator!=(const d_Ref_AnyC& other) const { return !(*this == other); }

    // Resolves through the current transaction; the id used goes to `out`.
    [[nodiscard]] d_ObjectC* get_object(d_ObjectC::ObjectIdC* out = nullptr) const;
    // Resolves and keeps the object and the id it is known under.
    d_ObjectC* load_object();
    void check_class_id(DomainClassIDEnumT expected) const;
    void assign_object(d_ObjectC* object, DomainClassIDEnumT expected);
    // Takes the object's id once it has been stored; whether it has one now.
    bool sync_object_id();
    // Syncs each reference; false when one names an object that still has
    // no number (a null reference names none).
    static bool sync_object_ids(std::initializer_list<d_Ref_AnyC*> references);
    // False for a transient reference and for an object not in the database.
    [[nodiscard]] bool is_in_db() const;
    // Whether the object is in memory in the current transaction.
    [[nodiscard]] bool is_loaded() const;
    // Deletes the object from its database (through its destructor).
    void delete_object();

private:
    // The reference's id or, when it has none, the one a commit gave the
    // object it was made from (until then the id it was made with, which
    // names the object's database and class).
    const d_ObjectC::ObjectIdC& known_id() const
    {
        return m_id.is_null() && m_identity && !m_identity->storedId.is_null() ? m_identity->storedId : m_id;
    }
    // Made from an object without number, that object is freed now.
    bool object_freed() const { return m_identity && m_identity->object == nullptr; }

    d_ObjectC* m_object = nullptr;
    d_ObjectC::ObjectIdC m_id;
    ObjectIdentityRefC m_identity;
};

} // namespace ODM
