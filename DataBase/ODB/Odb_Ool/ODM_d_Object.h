#pragma once
// Base of every persistent object of the job database, and the object id
// that names one.
//
// An object created in a database through the persistent operator new is
// registered as new with the calling task's transaction; a setter that is
// about to change a stored object calls mark_modified, which registers it as
// modified; deleting a stored object registers its removal. The transaction
// (and its units of work) own the objects it loaded or created and free them
// with destroy(), which leaves the database alone.
//
// GetApiBase stays that of API::ImplObjectC here (the bound handle or null):
// the persistent classes make their record handles themselves.
#include "ODB/Odb_Ool/ODM_DomainClassID.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"

#include "API_Base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace ODM {

class d_DatabaseC;
class d_ObjectC;
class d_TransactionC;

// What a reference made from an object the storage has not numbered yet
// learns of it later: the object while it is in memory (null once it is
// freed), and the id a commit that went through gave it. The transaction
// frees its objects when it ends, so a reference kept past the commit
// resolves by that id instead of reading a freed object.
struct ObjectIdentityT {
    d_ObjectC* object = nullptr;
    ObjectIdC storedId;
    // Its holders: the object while it is in memory, each reference made
    // from it (ObjectIdentityRefC).
    std::atomic<std::uint32_t> holders{0};
};

// A counted hold on an identity, one pointer wide (a shared pointer is two):
// every persistent object and every reference carries one, most of them
// empty. The count is atomic, as a shared pointer's: copies of a reference
// may go to other tasks.
class ObjectIdentityRefC {
public:
    ObjectIdentityRefC() = default;
    explicit ObjectIdentityRefC(ObjectIdentityT* identity) noexcept : m_identity(identity) { hold(); }
    ObjectIdentityRefC(const ObjectIdentityRefC& other) noexcept : m_identity(other.m_identity) { hold(); }
    ObjectIdentityRefC(ObjectIdentityRefC&& other) noexcept : m_identity(std::exchange(other.m_identity, nullptr)) {}
    ObjectIdentityRefC& operator=(ObjectIdentityRefC other) noexcept
    {
        std::swap(m_identity, other.m_identity);
        return *this;
    }
    ~ObjectIdentityRefC() { reset(); }

    void reset() noexcept
    {
        if (m_identity != nullptr && m_identity->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete m_identity;
        }
        m_identity = nullptr;
    }
    // Read-only for the references: only the object it names writes it.
    const ObjectIdentityT* operator->() const noexcept { return m_identity; }
    explicit operator bool() const noexcept { return m_identity != nullptr; }
    bool operator==(const ObjectIdentityRefC& other) const noexcept { return m_identity == other.m_identity; }

private:
    friend class d_ObjectC;

    ObjectIdentityT* writable() const noexcept { return m_identity; }
    void hold() noexcept
    {
        if (m_identity != nullptr) {
            m_identity->holders.fetch_add(1, std::memory_order_relaxed);
        }
    }

    ObjectIdentityT* m_identity = nullptr;
};

class d_ObjectC : public API::ImplObjectC {
public:
    using ObjectIdC = ODM::ObjectIdC;

    enum StateT : int32_t { New = 0, Stored = 1, Modified = 2 };

    // Persistent allocation in `database` (plain allocation when it is null),
    // from the memory of the calling task's transaction (ODM_ObjectMemory.h);
    // the type name is not used.
    static void* operator new(std::size_t size, d_DatabaseC* database, const char* typeName);
    static void operator delete(void* memory, d_DatabaseC* database, const char* typeName);
    // Plain allocation, or from the memory of the transaction loading
    // objects on the calling task (LoadingIntoC).
    static void* operator new(std::size_t size);
    // Every delete: runs the destructor, then gives heap memory back; the
    // place of an object made in a transaction's memory stays there until
    // the transaction ends. Whose the memory is, the object tells before its
    // destructor runs, so what that destructor deletes in turn (down to the
    // handle it owns) cannot mislead the delete.
    static void operator delete(d_ObjectC* object, std::destroying_delete_t, std::size_t size);
    // The memory of a plain allocation whose constructor failed.
    static void operator delete(void* memory, std::size_t size);

    // While one lives, the objects the calling task makes with the plain
    // operator new (a class mapper loading a stored object, and what that
    // object owns) take their memory from `transaction`, as those it makes
    // do: the transaction holds what it loads until it ends.
    class LoadingIntoC {
    public:
        explicit LoadingIntoC(d_TransactionC& transaction);
        ~LoadingIntoC();
        LoadingIntoC(const LoadingIntoC&) = delete;
        LoadingIntoC& operator=(const LoadingIntoC&) = delete;

    private:
        d_TransactionC* m_previous;
    };

    // Frees a cached object without deleting it from its database; the
    // layer's clean-up errors are ignored (anything else passes on, the
    // object freed all the same), null is ignored.
    static void destroy(d_ObjectC* object);

    ~d_ObjectC() override;

    // Detaches and deletes the handle, frees owned parts, clears the id.
    void release();
    ObjectIdC get_object_id() const { return m_id; }
    uint32_t get_unique_id() const { return m_id.get_unique_id(); }
    DomainClassIDEnumT get_class_id() const { return m_id.get_class_id(); }
    int32_t get_state() const { return m_state; }
    // A stored object that changes its id moves in the transaction's registry.
    void set_object_id(const ObjectIdC& id);

    virtual void mark_modified();
    virtual void release_owned_parts() {}
    virtual void mark_clean() { m_state = Stored; }
    // References (and the reference values of blocks) take the ids of the
    // objects they point to once stored. True when every object named has
    // its number; false while one still waits for it: the object written
    // now names none there, and must be written again once it has.
    virtual bool sync_references() = 0;
    [[nodiscard]] bool names_unnumbered() { return !sync_references(); }
    // The identity references to this object share while it has no number.
    [[nodiscard]] ObjectIdentityRefC identity();
    // After the storage committed the object: references made before it
    // had its number find it by this id once it is freed.
    void publish_stored_id();
    // Every persistent class keeps its before-image through the base's
    // definition; its destructor calls it first.
    virtual void record_before_image() = 0;
    // A new transient copy.
    [[nodiscard]] virtual d_ObjectC* clone() const = 0;

protected:
    // Creation: binds the object to the database of a pending persistent
    // allocation and registers it as new; otherwise it stays transient.
    explicit d_ObjectC(DomainClassIDEnumT classId);
    d_ObjectC(const d_ObjectC& other);
    // Loading by a class mapper: the stored id, state Stored.
    explicit d_ObjectC(const ObjectIdC& storedId);
    d_ObjectC& operator=(const d_ObjectC& other);

private:
    void bindPendingAllocation();

    ObjectIdC m_id;
    // Made for the first reference to the object while it has no number;
    // never copied with the object.
    ObjectIdentityRefC m_identity;
    int32_t m_state = New;
    // Set by destroy(): the destructor then registers no deletion.
    bool m_destroying = false;
    // Made in its transaction's memory, which its delete leaves alone.
    bool m_inTransactionMemory = false;
};

} // namespace ODM
