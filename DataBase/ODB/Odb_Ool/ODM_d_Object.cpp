#include "ODB/Odb_Ool/ODM_d_Object.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ObjectMemory.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <memory>
#include <new>

namespace ODM {

namespace {

constexpr const char* kDObjectObjectSource = "DataBase/ODB/Odb_Ool/ODM_d_Object";

[[noreturn]] void raiseObjectError(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kDObjectObjectSource, line);
}

// The persistent allocation the calling thread made last, until its object
// takes it: the allocation finds the transaction, and the object's
// constructor registers itself there without looking it up again. Read off
// the thread pointer (initial-exec, as the task id of the locks): every
// object made asks.
struct PendingAllocationT {
    void* memory = nullptr;
    d_DatabaseC* database = nullptr;
    d_TransactionC* transaction = nullptr;
};
[[gnu::tls_model("initial-exec")]] thread_local PendingAllocationT t_pending;

// The transaction whose mapper loads objects on this thread, else null.
[[gnu::tls_model("initial-exec")]] thread_local d_TransactionC* t_loadingInto = nullptr;

// The calling task's transaction when it is active, else null.
d_TransactionC* activeTransaction()
{
    d_TransactionC* transaction = d_TransactionC::current();
    return transaction != nullptr && transaction->is_active() ? transaction : nullptr;
}

} // namespace

void* d_ObjectC::operator new(std::size_t size, d_DatabaseC* database, const char* /*typeName*/)
{
    if (database == nullptr) {
        return ::operator new(size);
    }
    const AccessStatusEnumT access = database->get_access_status();
    if (access == AS_Not_Open || access == AS_Read_Only) {
        raiseObjectError(30018, __LINE__);
    }
    d_TransactionC* transaction = d_TransactionC::current();
    if (transaction == nullptr || !transaction->is_active()) {
        raiseObjectError(20047, __LINE__);
    }
    void* memory = transaction->allocate_object(size);
    t_pending = {memory, database, transaction};
    return memory;
}

void d_ObjectC::operator delete(void* memory, d_DatabaseC* database, const char* /*typeName*/)
{
    if (database == nullptr) {
        ::operator delete(memory);
        return;
    }
    // The object was never made: a later one at the same place is not it.
    // Its place is the transaction's, given back when the transaction ends.
    if (t_pending.memory == memory) {
        t_pending = {};
    }
}

void* d_ObjectC::operator new(std::size_t size)
{
    if (t_loadingInto == nullptr) {
        return ::operator new(size);
    }
    void* memory = t_loadingInto->allocate_object(size);
    t_pending = {memory, nullptr, t_loadingInto};
    return memory;
}

void d_ObjectC::operator delete(d_ObjectC* object, std::destroying_delete_t, std::size_t size)
{
    const bool inTransactionMemory = object->m_inTransactionMemory;
    void* memory = dynamic_cast<void*>(object);
    object->~d_ObjectC();
    if (inTransactionMemory) {
        ObjectMemoryC::freed(memory, size);
    } else {
        ::operator delete(memory);
    }
}

void d_ObjectC::operator delete(void* memory, std::size_t size)
{
    // The allocation took the memory of the transaction loading on this
    // task, if any: the constructor that failed has left that as it was.
    if (t_loadingInto == nullptr) {
        ::operator delete(memory);
        return;
    }
    if (t_pending.memory == memory) {
        t_pending = {};
    }
    ObjectMemoryC::freed(memory, size);
}

[[gnu::hot]] d_ObjectC::LoadingIntoC::LoadingIntoC(d_TransactionC& transaction) : m_previous(t_loadingInto)
{
    t_loadingInto = &transaction;
}

[[gnu::hot]] d_ObjectC::LoadingIntoC::~LoadingIntoC()
{
    t_loadingInto = m_previous;
}

d_ObjectC::d_ObjectC(DomainClassIDEnumT classId) : m_id(DatabaseRefC(), classId, 0)
{
    bindPendingAllocation();
}

d_ObjectC::d_ObjectC(const d_ObjectC& other) : API::ImplObjectC(other), m_id(DatabaseRefC(), other.m_id.get_class_id(), 0)
{
    bindPendingAllocation();
}

d_ObjectC::d_ObjectC(const ObjectIdC& storedId) : m_id(storedId), m_state(Stored)
{
    // Loaded into memory the persistent operator new took: nothing to
    // register, but its delete must leave that memory alone too.
    if (t_pending.memory == static_cast<void*>(this)) {
        t_pending = {};
        m_inTransactionMemory = true;
    }
}

d_ObjectC& d_ObjectC::operator=(const d_ObjectC& other)
{
    // Only the attributes of the derived classes are copied: the object keeps
    // its identity and its state.
    API::ImplObjectC::operator=(other);
    return *this;
}

void d_ObjectC::bindPendingAllocation()
{
    const PendingAllocationT pending = t_pending;
    if (pending.memory != static_cast<void*>(this)) {
        return;
    }
    t_pending = {};
    m_inTransactionMemory = true;
    if (pending.database == nullptr) {
        return;  // made while loading: transient, held by what is loaded
    }
    m_id = ObjectIdC(pending.database->get_database_ref(), m_id.get_class_id(), 0);
    if (!pending.transaction->is_active()) {
        raiseObjectError(20047, __LINE__);
    }
    pending.transaction->register_new(this);
}

[[gnu::hot]] d_ObjectC::~d_ObjectC()
{
    if (m_identity) {
        m_identity.writable()->object = nullptr;
    }
    if (!m_destroying && !m_id.is_transient()) {
        // A destructor cannot report: a failing look-up leaves the database
        // as it is, as with no active transaction.
        try {
            if (d_TransactionC* transaction = activeTransaction()) {
                if (!m_id.is_null()) {
                    transaction->register_deleted(m_id);
                }
                transaction->forget_object(this);
            }
        } catch (const DbErrorC&) {
        }
    }
    m_id.clear();
}

[[gnu::hot]] void d_ObjectC::destroy(d_ObjectC* object)
{
    if (object == nullptr) {
        return;
    }
    object->m_destroying = true;
    // Deleted whatever the release raises; only the layer's own clean-up
    // errors are ignored, anything else (out of memory) passes on.
    const std::unique_ptr<d_ObjectC> owned(object);
    try {
        object->release();
    } catch (const DbErrorC&) {
    }
}

void d_ObjectC::release()
{
    if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
        Disconnect();
        delete handle;
    }
    release_owned_parts();
    m_id.clear();
}

void d_ObjectC::set_object_id(const ObjectIdC& id)
{
    if (!m_id.is_null() && m_id != id) {
        if (d_TransactionC* transaction = d_TransactionC::current()) {
            transaction->rekey_object(this, m_id, id);
        }
    }
    m_id = id;
}

ObjectIdentityRefC d_ObjectC::identity()
{
    if (!m_identity) {
        auto* made = new ObjectIdentityT;
        made->object = this;
        m_identity = ObjectIdentityRefC(made);
    }
    return m_identity;
}

void d_ObjectC::publish_stored_id()
{
    if (m_identity && !m_id.is_null()) {
        m_identity.writable()->storedId = m_id;
    }
}

void d_ObjectC::mark_modified()
{
    if (m_id.is_transient() || m_state != Stored) {
        return;
    }
    d_TransactionC* transaction = d_TransactionC::current();
    if (transaction == nullptr) {
        raiseObjectError(20047, __LINE__);
    }
    if (transaction->get_state() == d_TransactionC::Writing) {
        return;
    }
    transaction->register_dirty(this);
    m_state = Modified;
}

[[gnu::hot]] void d_ObjectC::record_before_image()
{
    if (m_destroying || m_id.is_transient() || m_id.is_null()) {
        return;
    }
    if (d_TransactionC* transaction = activeTransaction()) {
        transaction->register_before_image(this);
    }
}

} // namespace ODM
