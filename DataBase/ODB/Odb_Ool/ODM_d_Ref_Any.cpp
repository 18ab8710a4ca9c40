/*
 * Resolves a reference in one of three ways: a transient one gives its own pointer, one with an id
 * asks the current transaction to find or load the object, and one still without a number has its
 * pointer looked up there. The last two need an active transaction and raise 20047 otherwise. Once
 * an id is known it is used instead of the pointer, which may be stale by then.
 */
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

namespace ODM {

namespace {

constexpr const char* kRefSource = "DataBase/ODB/Odb_Ool/ODM_d_Ref_Any";

[[noreturn]] void raiseRefError(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kRefSource, line);
}

[[gnu::hot]] d_TransactionC& activeTransactionOrRaise(unsigned long line)
{
    d_TransactionC* transaction = d_TransactionC::current();
    if (transaction == nullptr || !transaction->is_active()) {
        raiseRefError(20047, line);
    }
    return *transaction;
}

} // namespace

d_Ref_AnyC::d_Ref_AnyC(d_ObjectC* object)
{
    set_object(object);
}

void d_Ref_AnyC::set_object(d_ObjectC* object)
{
    m_object = object;
    // Dropped even for a null object: an identity left behind could still supply its stored id
    // through known_id.
    m_identity.reset();
    if (object == nullptr) {
        m_id.clear();
        return;
    }
    m_id = object->get_object_id();
    // Only an object that has a database but no number yet needs the shared identity; a numbered
    // one is found by its id.
    if (m_id.is_null() && !m_id.is_transient()) {
        m_identity = object->identity();
    }
}

[[gnu::hot]] d_ObjectC* d_Ref_AnyC::get_object(d_ObjectC::ObjectIdC* out) const
{
    const d_ObjectC::ObjectIdC& id = known_id();
    if (out != nullptr) {
        *out = id;
    }
    if (m_id.is_transient()) {
        return m_object;
    }
    d_TransactionC& transaction = activeTransactionOrRaise(__LINE__);
    if (!id.is_null()) {
        return transaction.find_or_load(id);
    }
    // An object freed without a number was never stored.
    if (m_object == nullptr || object_freed()) {
        return nullptr;
    }
    d_ObjectC::ObjectIdC known;
    if (!transaction.find_object(m_object, &known)) {
        return nullptr;
    }
    // The transaction must know the object under the database this reference was made with;
    // otherwise 20013.
    if (known.get_database_ref() != m_id.get_database_ref()) {
        raiseRefError(20013, __LINE__);
    }
    if (out != nullptr) {
        *out = known;
    }
    return m_object;
}

d_ObjectC* d_Ref_AnyC::load_object()
{
    d_ObjectC::ObjectIdC id;
    // Resolved into a local id first, so an error raised here leaves the reference unchanged.
    m_object = get_object(&id);
    m_id = id;
    return m_object;
}

[[gnu::hot]] void d_Ref_AnyC::check_class_id(DomainClassIDEnumT expected) const
{
    // An id without a class (DCI_None) passes.
    if (m_id.get_class_id() != DCI_None && m_id.get_class_id() != expected) {
        raiseRefError(20005, __LINE__);
    }
}

void d_Ref_AnyC::assign_object(d_ObjectC* object, DomainClassIDEnumT expected)
{
    if (object != nullptr) {
        const DomainClassIDEnumT classId = object->get_class_id();
        // Checked before set_object, so a refused object leaves the reference as it was.
        if (classId != DCI_None && classId != expected) {
            raiseRefError(20005, __LINE__);
        }
    }
    set_object(object);
}

bool d_Ref_AnyC::sync_object_id()
{
    // The identity is asked before m_object, which may point at a freed object. If a commit
    // numbered the object and it was then freed, the identity's object is null and storedId
    // supplies the id.
    if (m_id.is_null() && m_identity) {
        const d_ObjectC* object = m_identity->object;
        m_id = object != nullptr ? object->get_object_id() : m_identity->storedId;
    } else if (m_id.is_null() && m_object != nullptr) {
        m_id = m_object->get_object_id();
    }
    return !m_id.is_null();
}

bool d_Ref_AnyC::sync_object_ids(std::initializer_list<d_Ref_AnyC*> references)
{
    bool numbered = true;
    // Does not stop at the first failure: with the second of three still unnumbered the result is
    // false, yet the third has taken its id.
    for (d_Ref_AnyC* reference : references) {
        // A null reference, or one to an object freed unstored, names none.
        if (!reference->sync_object_id() && !reference->is_null() && !reference->object_freed()) {
            numbered = false;
        }
    }
    return numbered;
}

bool d_Ref_AnyC::is_in_db() const
{
    if (m_id.is_transient()) {
        return false;
    }
    try {
        return get_object(nullptr) != nullptr;
    } catch (const DbErrorC& error) {
        // Only 30002 counts as absence; other errors, such as 20047 for no active transaction,
        // reach the caller.
        if (error.GetKind() == 30002) {
            return false;
        }
        throw;
    }
}

bool d_Ref_AnyC::is_loaded() const
{
    if (m_id.is_transient()) {
        return m_object != nullptr;
    }
    d_TransactionC& transaction = activeTransactionOrRaise(__LINE__);
    if (const d_ObjectC::ObjectIdC& id = known_id(); !id.is_null()) {
        d_ObjectC* registered = nullptr;
        // Both are tested, as the look-up may succeed and still give no object.
        return transaction.lookup_registered(id, &registered) && registered != nullptr;
    }
    if (m_object == nullptr || object_freed()) {
        return false;
    }
    d_ObjectC::ObjectIdC known;
    // A different database answers false here, where get_object raises 20013.
    return transaction.find_object(m_object, &known) && known.get_database_ref() == m_id.get_database_ref();
}

void d_Ref_AnyC::delete_object()
{
    if (is_null()) {
        return;
    }
    // Loaded first because the object's destructor registers the deletion; a null result makes the
    // delete do nothing.
    d_ObjectC* object = load_object();
    delete object;
    // Drops the pointer to the object just freed, along with its id.
    clear();
}

} // namespace ODM
