/*
 * Walks code attribute descriptors and stops only at those that pass a selection's filters, tested
 * on each loaded candidate. Without a filter from setFilter each candidate passes. moveIterator
 * steps through stepLoop, except that a first or last move with a parent filter jumps by
 * positionByParent to the parent's block of records. From then on the sort key is code descriptor
 * order, and pastTheParent ends the walk where the block ends. FW_find applies the same test and
 * the same end to its searches.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl";
// The sort key of code descriptor order, in which the parent filter
// positions.
constexpr std::int32_t kByCodeDescriptor = 1;
// The abort tester is asked at every tenth candidate.
constexpr unsigned kCandidatesPerAsk = 10;

using AttributeFilterListT = FilterListC<CodeAttributeDescriptorC, FT_CodeAttributeDescriptorList>;

// Whether `filter` can be tested on an attribute descriptor.
bool testsAttributeDescriptors(const AnyFilterC& filter)
{
    if (dynamic_cast<const FilterC<CodeAttributeDescriptorC>*>(&filter) != nullptr) {
        return true;
    }
    const auto* list = dynamic_cast<const AnyFilterListC*>(&filter);
    if (list == nullptr) {
        return false;
    }
    // One member that cannot be tested rejects the whole list, nested lists included; an empty
    // list passes.
    for (const AnyFilterC* member : list->getMembers()) {
        if (member == nullptr || !testsAttributeDescriptors(*member)) {
            return false;
        }
    }
    return true;
}

// The parent filter of `filter`: itself, or the first of a list's.
const AnyFilterC* findParentFilter(const AnyFilterC& filter)
{
    if (const auto* parent = dynamic_cast<const CodeAttributeDescriptorParentFilterC*>(&filter)) {
        return parent;
    }
    if (const auto* list = dynamic_cast<const AttributeFilterListT*>(&filter)) {
        // Only direct members are looked at, so a parent filter inside a nested list gives no
        // shortcut.
        for (const AnyFilterC* member : list->members().getMembers()) {
            if (const auto* parent = dynamic_cast<const CodeAttributeDescriptorParentFilterC*>(member)) {
                return parent;
            }
        }
    }
    return nullptr;
}

ST4_SEQUENCE continuation(ST4_SEQUENCE sequence)
{
    // After the first move the walk keeps its direction: first goes on with next, last with
    // previous.
    return sequence == ST4_SEQ_PREVIOUS || sequence == ST4_SEQ_LAST ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT;
}

bool transactionAllowsDirtyReadsOnly()
{
    const d_TransactionC* transaction = d_TransactionC::current();
    // Without a current transaction the answer is false, and stepLoop then does not yield its
    // lock.
    return transaction != nullptr && transaction->getAllowDirtyReadOnly();
}

}  // namespace

ST4CodeAttributeDescriptorFilteredIteratorImplC::ST4CodeAttributeDescriptorFilteredIteratorImplC(
    const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort, std::int32_t sortKey)
    : ST4CodeAttributeDescriptorIteratorImplC(database, order, abort), m_sortKey(sortKey)
{
}

// The copy gets a rest filter object of its own, so that testing candidates in a clone does not go
// through the source's.
ST4CodeAttributeDescriptorFilteredIteratorImplC::ST4CodeAttributeDescriptorFilteredIteratorImplC(
    const ST4CodeAttributeDescriptorFilteredIteratorImplC& other)
    : ST4CodeAttributeDescriptorIteratorImplC(other), m_sortKey(other.m_sortKey),
      m_rest(other.m_rest ? std::make_unique<ST4RestFilterC>(*other.m_rest) : nullptr)
{
}

IteratorImplI* ST4CodeAttributeDescriptorFilteredIteratorImplC::clone() const
{
    return new ST4CodeAttributeDescriptorFilteredIteratorImplC(*this);
}

void ST4CodeAttributeDescriptorFilteredIteratorImplC::setFilter(const AnyFilterC& filter)
{
    if (!testsAttributeDescriptors(filter)) {
        DbErrorC::throwSpecializedError(20005, "", "", kSource, __LINE__);
    }
    // The filter is cloned, so the caller keeps its own.
    m_rest = std::make_unique<ST4RestFilterC>(*storage().createClassMapper(DCI_CodeAttributeDescriptor),
                                              std::unique_ptr<AnyFilterC>(filter.clone()), &findParentFilter);
}

void ST4CodeAttributeDescriptorFilteredIteratorImplC::moveIterator(ST4_SEQUENCE sequence)
{
    const bool positions = sequence == ST4_SEQ_FIRST || sequence == ST4_SEQ_LAST;
    if (m_rest && positions && m_rest->positioningFilter() != nullptr &&
        (m_sortKey == 0 || m_sortKey == kByCodeDescriptor)) {
        // The switch outlasts this move: the parent's records lie together only in this order, and
        // pastTheParent checks for it on later steps.
        m_sortKey = kByCodeDescriptor;
        positionByParent(sequence);
    } else {
        stepLoop(sequence);
    }
}

void ST4CodeAttributeDescriptorFilteredIteratorImplC::positionByParent(ST4_SEQUENCE sequence)
{
    CodeAttributeDescriptorC probe;
    probe.setCodeDescriptor(
        static_cast<const CodeAttributeDescriptorParentFilterC*>(m_rest->positioningFilter())->getParent());
    if (sequence == ST4_SEQ_FIRST) {
        (void)FW_find(&probe, ST4_KEY_ATTRDESCR_CODEDESCR, order(), ST4_COMP_EQUAL);  // stands on nothing when false
        return;
    }
    // Just past the parent's records, then back into them; without a
    // record past them, from the very last record.
    const bool past =
        ST4CodeAttributeDescriptorIteratorImplC::FW_find(&probe, ST4_KEY_ATTRDESCR_CODEDESCR, order(), ST4_COMP_GREATER);
    // In ascending order, for parent 5 among 4, 5, 5, 8, the search stands on 8 and the step back
    // reaches the second 5; among 4, 5, 5 nothing is greater, so the walk starts at the last
    // record. The base class search is used above because the filtered one would refuse a record
    // of another parent.
    stepLoop(past ? ST4_SEQ_PREVIOUS : ST4_SEQ_LAST);
}

void ST4CodeAttributeDescriptorFilteredIteratorImplC::stepLoop(ST4_SEQUENCE sequence)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const bool yields = transactionAllowsDirtyReadsOnly();
    unsigned candidates = 0;
    for (;;) {
        ST4CodeAttributeDescriptorIteratorImplC::moveIterator(sequence);
        sequence = continuation(sequence);
        if (!not_done()) {
            return;
        }
        if (abortTester() != nullptr) {
            ++candidates;
            // The count is raised before the test, so the tester is asked at candidates 9, 19, 29
            // and so on. An abort drops the current element.
            if (candidates % kCandidatesPerAsk == kCandidatesPerAsk - 1 && abortTester()->AbortRequested()) {
                dropElement();
                return;
            }
        }
        if (yields) {
            lock.yield(NamedMutexC::getTransactionMutex());
        }
        if (!m_rest || m_rest->acceptCurrent(currentId())) {
            return;
        }
        // Asked only after a refusal: a candidate may fail another filter yet still belong to the
        // parent, and then the walk goes on.
        if (pastTheParent()) {
            dropElement();
            return;
        }
    }
}

bool ST4CodeAttributeDescriptorFilteredIteratorImplC::FW_find(d_ObjectC* object, ST4_KEYTYPE key,
                                                              SortorderEnumT order, int comparison)
{
    if (!m_rest) {
        return ST4CodeAttributeDescriptorIteratorImplC::FW_find(object, key, order, comparison);
    }
    return findObject(object, key, order, comparison, [this](const ObjectIdC& id) {
        if (m_rest->acceptCurrent(id)) {
            return FoundT::Take;
        }
        return pastTheParent() ? FoundT::Stop : FoundT::SearchOn;
    });
}

bool ST4CodeAttributeDescriptorFilteredIteratorImplC::pastTheParent() const
{
    // In unique id order a candidate of another parent says nothing about the next ones, so it
    // ends the walk only in code descriptor order. The callers run acceptCurrent on the candidate
    // first.
    return m_rest->positioningFilter() != nullptr && m_sortKey == kByCodeDescriptor && !m_rest->positioningPassed();
}

}  // namespace ODM
