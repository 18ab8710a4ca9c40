/*
 * Runs the operations of an extent for the typed handles built on this base. Set-up, selection,
 * counting and searching take the transaction mutex and then call the extent object, while
 * Cardinality and IsEmpty call it without that lock. The search works on copies of the caller's
 * iterator and changes the original only after it has succeeded.
 */
#include "Api/ODM_DbExtentBase.h"

#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Extent_Base.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"

namespace ODM {

namespace {

constexpr const char* kDbExtentSource = "DataBase/Api/ODM_DbExtentBase";
// The comparison that asks for the very record of the pattern.
constexpr int kSameRecord = 6;

// Both key and direction must agree; the same key in the opposite order counts as a different
// order.
bool ordersAlike(const AnySortCriterionC& first, const AnySortCriterionC& second)
{
    return first.getSortOrder() == second.getSortOrder() && first.getSortKey() == second.getSortKey();
}

}  // namespace

DbExtentBaseC::DbExtentBaseC(API::ImplObjectC* impl) : API::BaseC(impl)
{
}

d_Extent_BaseC* DbExtentBaseC::GetImpl() const
{
    return checkedImpl<d_Extent_BaseC>(API::BaseC::GetImpl(), kDbExtentSource, __LINE__);
}

unsigned long DbExtentBaseC::Cardinality() const
{
    return GetImpl()->cardinality();
}

bool DbExtentBaseC::IsEmpty() const
{
    return GetImpl()->is_empty();
}

void DbExtentBaseC::lockedSetupIterator(const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator) const
{
    // The lock object lives to the end of the function, so it covers the whole call below; the
    // other locked operations follow the same pattern.
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    GetImpl()->setup_iterator(sort, iterator);
}

void DbExtentBaseC::lockedSelect(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                 d_Iterator_Ref_BaseC& iterator, DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    GetImpl()->select(filter, sort, iterator, abort);
}

d_Ref_AnyC DbExtentBaseC::lockedSelectElement(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                              DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    return GetImpl()->select_element(filter, sort, abort);
}

bool DbExtentBaseC::lockedExistsElement(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                        DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    return GetImpl()->exists_element(filter, sort, abort);
}

unsigned long DbExtentBaseC::lockedCount(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                         DbAbortTesterI* abort) const
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    return GetImpl()->count(filter, sort, abort);
}

bool DbExtentBaseC::lockedFind(d_Iterator_Ref_BaseC& iterator, d_ObjectC* pattern, const AnySortCriterionC* sort,
                               int comparison, const AnySortCriterionC* sort2) const
{
    ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
    if (sort == nullptr) {
        raiseHandleError(20003, "", kDbExtentSource, __LINE__);
    }
    iterator.check_impl("DbExtentBaseC::Find()\n");
    // The search moves this copy, so every return of false leaves the caller's iterator where it
    // stood.
    d_Iterator_Ref_BaseC probe;
    probe.set_impl(iterator.get_impl()->clone());
    if (!GetImpl()->find(probe, pattern, sort, comparison)) {
        return false;
    }
    // A second search is needed only when the orders differ. After finding a name under a name
    // order, for example, it looks up that same record under the unique id order, so that stepping
    // on follows the ids.
    if (sort2 != nullptr && !ordersAlike(*sort, *sort2)) {
        d_Ref_AnyC found;
        probe.get_impl()->get_element(found);
        d_ObjectC* record = found.load_object();
        if (record != nullptr) {
            // Starts again from the caller's iterator, not from the position reached under the
            // first order.
            probe.set_impl(iterator.get_impl()->clone());
            if (!GetImpl()->find(probe, record, sort2, kSameRecord)) {
                return false;
            }
        }
    }
    // The only place where the caller's iterator changes, reached once the searches that were
    // needed have succeeded.
    iterator.set_impl(probe.get_impl()->clone());
    return true;
}

}  // namespace ODM
