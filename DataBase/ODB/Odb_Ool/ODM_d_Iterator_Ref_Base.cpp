/*
 * Guards the moves of an iterator and forwards them to the implementation it owns. reset, advance
 * and step_back take the lock before they check anything, so the state they test is the state they
 * move; not_done checks and forwards without it. A missing implementation raises 20009, a move
 * past the end 20010, and a null copy source or pointer 20003.
 */
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"

namespace ODM {

namespace {

constexpr const char* kDIteratorRefBaseIteratorSource = "DataBase/ODB/Odb_Ool/ODM_d_Iterator_Ref_Base";

[[noreturn]] void raiseIteratorError(unsigned long code, const char* message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message == nullptr ? "" : message, "", kDIteratorRefBaseIteratorSource, line);
}

} // namespace

d_Iterator_Ref_BaseC::~d_Iterator_Ref_BaseC()
{
    delete m_impl;
}

void d_Iterator_Ref_BaseC::set_impl(IteratorImplI* impl)
{
    // Setting the pointer already held must do nothing: deleting it first would leave m_impl
    // pointing at freed memory.
    if (impl != m_impl) {
        delete m_impl;
        m_impl = impl;
    }
}

d_Iterator_Ref_BaseC& d_Iterator_Ref_BaseC::operator=(const d_Iterator_Ref_BaseC& other)
{
    if (&other == this) {
        return *this;
    }
    if (other.m_impl == nullptr) {
        raiseIteratorError(20003, "d_Iterator_Ref_BaseC::operator=()\nCopy source is invalid. \n", __LINE__);
    }
    // The clone is made before set_impl deletes the old implementation, so a clone that throws
    // leaves this iterator as it was.
    set_impl(other.m_impl->clone());
    return *this;
}

void d_Iterator_Ref_BaseC::reset(bool flag)
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    check_impl("d_Iterator_Ref_BaseC::reset()\n");
    m_impl->reset(flag);
}

[[gnu::hot]] bool d_Iterator_Ref_BaseC::not_done() const
{
    check_impl("d_Iterator_Ref_BaseC::not_done()\n");
    return m_impl->not_done();
}

[[gnu::hot]] void d_Iterator_Ref_BaseC::advance()
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    check_impl("");
    // Tested under the same lock as the move, so no other holder of the mutex can reach the end in
    // between.
    if (!m_impl->not_done()) {
        raiseIteratorError(20010, "End of forward iteration was already reached\n", __LINE__);
    }
    m_impl->advance();
}

void d_Iterator_Ref_BaseC::step_back()
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    check_impl("");
    if (!m_impl->not_done()) {
        raiseIteratorError(20010, "End of backward iteration was already reached\n", __LINE__);
    }
    m_impl->stepBack();
}

void checkIteratorCopySource(const d_Iterator_Ref_BaseC& source, const char* message)
{
    if (source.get_impl() == nullptr) {
        raiseIteratorError(20003, message, __LINE__);
    }
}

[[gnu::hot]] void d_Iterator_Ref_BaseC::check_impl(const char* caller) const
{
    if (m_impl == nullptr) {
        raiseIteratorError(20009, caller, __LINE__);
    }
}

[[gnu::hot]] void d_Iterator_Ref_BaseC::check_not_done(const char* caller) const
{
    // Goes through the virtual not_done, so a missing implementation raises 20009 before the end
    // is considered.
    if (!not_done()) {
        raiseIteratorError(20010, caller, __LINE__);
    }
}

void d_Iterator_Ref_BaseC::check_pointer(const void* pointer, const char* caller) const
{
    if (pointer == nullptr) {
        raiseIteratorError(20003, caller, __LINE__);
    }
}

} // namespace ODM
