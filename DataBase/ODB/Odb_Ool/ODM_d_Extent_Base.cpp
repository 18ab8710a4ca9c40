/*
 * Answers questions about the stored objects of one class by passing them to an extent
 * implementation, which the constructor obtains from the storage's class mapper. Reads go through
 * openImpl, which checks anew that the database is open before handing out the implementation.
 * Selections end up in an iterator supplied by the caller, and find later moves such an iterator.
 * Each extent owns its implementation alone, so copying clones it.
 */
#include "ODB/Odb_Ool/ODM_d_Extent_Base.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Dbs/ODM_StorageI.h"

namespace ODM {

namespace {

constexpr const char* kDExtentBaseExtentSource = "DataBase/ODB/Odb_Ool/ODM_d_Extent_Base";

[[noreturn]] void raiseExtentError(unsigned long code, const char* message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kDExtentBaseExtentSource, line);
}

} // namespace

d_Extent_BaseC::d_Extent_BaseC(d_DatabaseC* database, bool includeSubclasses, DomainClassIDEnumT classId)
    : m_includeSubclasses(includeSubclasses)
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    if (database == nullptr) {
        raiseExtentError(20003, "", __LINE__);
    }
    m_database = database->get_database_ref();
    // Raises unless the database is open already, so an extent cannot be prepared ahead of open.
    StorageI& storage = d_DatabaseC::openStorageOf(m_database, __LINE__);
    ClassMapperI* mapper = storage.createClassMapper(classId);
    if (mapper == nullptr) {
        raiseExtentError(10003, "", __LINE__);
    }
    // The mapper is needed only to make the implementation and goes back to the storage on both
    // paths; without the catch, a failing createExtentImpl would leave it unreleased.
    try {
        m_impl = mapper->createExtentImpl();
    } catch (...) {
        storage.releaseClassMapper(mapper);
        throw;
    }
    storage.releaseClassMapper(mapper);
    // Raising here leaks nothing: the mapper has been given back and there is no implementation to
    // delete, which matters because the destructor does not run for a constructor that throws.
    if (m_impl == nullptr) {
        // Abstract points are reached through technical points, the job
        // through its database: an extent of them could only fail later.
        raiseExtentError(10003, "d_Extent_BaseC::d_Extent_BaseC()\nThe class has no extent.\n", __LINE__);
    }
}

d_Extent_BaseC::d_Extent_BaseC(const d_Extent_BaseC& other)
    : API::ImplObjectC(other), m_database(other.m_database), m_includeSubclasses(other.m_includeSubclasses)
{
    if (other.m_impl == nullptr) {
        raiseExtentError(20003, "", __LINE__);
    }
    m_impl = other.m_impl->clone();
}

d_Extent_BaseC& d_Extent_BaseC::operator=(const d_Extent_BaseC& other)
{
    if (&other == this) {
        return *this;
    }
    if (other.m_impl == nullptr) {
        raiseExtentError(20003, "d_Extent_BaseC::operator=()\nCopy source is invalid. \n", __LINE__);
    }
    // Cloning before the first change keeps the target whole if clone raises. Deleting the old
    // implementation first would leave m_impl dangling in that case.
    ExtentImplI* copy = other.m_impl->clone();
    m_database = other.m_database;
    m_includeSubclasses = other.m_includeSubclasses;
    delete m_impl;
    m_impl = copy;
    return *this;
}

d_Extent_BaseC::~d_Extent_BaseC()
{
    delete m_impl;
}

// Callers use the result at once and do not keep it, because the database may be closed between
// two calls on the same extent.
ExtentImplI& d_Extent_BaseC::openImpl(unsigned long line) const
{
    // The implementation reads through the storage, which must still hold
    // the database open.
    (void)d_DatabaseC::openStorageOf(m_database, line);
    return *m_impl;
}

uint32_t d_Extent_BaseC::cardinality() const
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    return openImpl(__LINE__).cardinality();
}

bool d_Extent_BaseC::is_empty() const
{
    return openImpl(__LINE__).is_empty();
}

void d_Extent_BaseC::select(const AnyFilterC* filter, const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator,
                            DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // The selection is made before set_impl is called, so if the check or the storage raises, the
    // iterator keeps what it held before.
    iterator.set_impl(openImpl(__LINE__).select(filter, sort, abort));
}

uint32_t d_Extent_BaseC::count(const AnyFilterC* filter, const AnySortCriterionC* sort, DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return openImpl(__LINE__).count(filter, sort, abort);
}

void d_Extent_BaseC::setup_iterator(const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator) const
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // Takes neither filter nor abort tester: the iterator is set up over the whole extent, ready
    // for find to position it.
    iterator.set_impl(openImpl(__LINE__).setup_iterator(sort));
}

d_Ref_AnyC d_Extent_BaseC::select_element(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                          DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // The reference is untyped at this level; d_ExtentC wraps it into one of its own class.
    return openImpl(__LINE__).select_element(filter, sort, abort);
}

bool d_Extent_BaseC::exists_element(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                    DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return openImpl(__LINE__).exists_element(filter, sort, abort);
}

bool d_Extent_BaseC::find(d_Iterator_Ref_BaseC& iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                          int comparison) const
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // The iterator must have been filled by select or setup_iterator beforehand, as the search
    // moves its implementation in place. This is tested first, so an empty iterator is reported
    // even when the database is closed too.
    iterator.check_impl("d_Extent_BaseC::find()\n");
    return openImpl(__LINE__).find(iterator.get_impl(), object, sort, comparison);
}

} // namespace ODM
