#include "ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <limits>

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl";
// The sort key of creator application and creation time.
constexpr std::int32_t kApplicationSortKey = 4;
// The abort tester is asked at every tenth candidate.
constexpr unsigned kAskAbortEvery = 10;

ST4_SEQUENCE continuation(ST4_SEQUENCE sequence)
{
    return sequence == ST4_SEQ_PREVIOUS || sequence == ST4_SEQ_LAST ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT;
}

}  // namespace

ST4FeatureIteratorImplC::ST4FeatureIteratorImplC(const DatabaseRefC& database, SortorderEnumT order,
                                                 DbAbortTesterI* abort)
    : ST4IteratorBaseImplC(database, order, abort, DCI_Feature, "ST4FeatureIteratorImplC")
{
}

bool ST4FeatureIteratorImplC::FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison)
{
    return findFeature(object, key, order, comparison, {});
}

bool ST4FeatureIteratorImplC::findFeature(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison,
                                          const FoundTestT& test)
{
    if (object == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kSource, __LINE__);
    }
    auto* feature = dynamic_cast<FeatureC*>(object);
    if (feature == nullptr) {
        DbErrorC::throwSpecializedError(20005, "", "", kSource, __LINE__);
    }
    // The search record's part is the mapper's, freed when the search is over.
    ST4_FEATURE search;
    std::unique_ptr<std::uint8_t[]> blob;
    ST4FeatureMapperC::objectToRecord(*feature, search, blob);
    return findRecord(&search, key, order, comparison, test);
}

ST4FeatureFilteredIteratorImplC::ST4FeatureFilteredIteratorImplC(const DatabaseRefC& database,
                                                                 SortorderEnumT order, DbAbortTesterI* abort,
                                                                 std::int32_t sortKey)
    : ST4FeatureIteratorImplC(database, order, abort), m_sortKey(sortKey)
{
}

ST4FeatureFilteredIteratorImplC::ST4FeatureFilteredIteratorImplC(const ST4FeatureFilteredIteratorImplC& other)
    : ST4FeatureIteratorImplC(other), m_sortKey(other.m_sortKey),
      m_rest(other.m_rest ? std::make_unique<ST4RestFilterC>(*other.m_rest) : nullptr)
{
}

void ST4FeatureFilteredIteratorImplC::setFilter(std::unique_ptr<AnyFilterC> rest)
{
    m_rest = std::make_unique<ST4RestFilterC>(*storage().createClassMapper(DCI_Feature), std::move(rest),
                                              &findApplicationFilter);
}

const AnyFilterC* ST4FeatureFilteredIteratorImplC::findApplicationFilter(const AnyFilterC& filter)
{
    if (const auto* list = dynamic_cast<const FilterListC<FeatureC, FT_FeatureList>*>(&filter)) {
        for (const AnyFilterC* member : list->members().getMembers()) {
            if (member->getFilterType() == FT_FeatureApplication) {
                return member;
            }
        }
        return nullptr;
    }
    return filter.getFilterType() == FT_FeatureApplication && !filter.isFilterList() ? &filter : nullptr;
}

bool ST4FeatureFilteredIteratorImplC::pastApplication() const
{
    return m_rest->positioningFilter() != nullptr && m_sortKey == kApplicationSortKey &&
           !m_rest->positioningPassed();
}

void ST4FeatureFilteredIteratorImplC::moveIterator(ST4_SEQUENCE sequence)
{
    const bool firstOrLast = sequence == ST4_SEQ_FIRST || sequence == ST4_SEQ_LAST;
    if (m_rest && m_rest->positioningFilter() != nullptr && firstOrLast &&
        (m_sortKey == 0 || m_sortKey == kApplicationSortKey)) {
        m_sortKey = kApplicationSortKey;
        positionByApplication(*m_rest->positioningFilter(), sequence);
        return;
    }
    stepFiltered(sequence);
}

void ST4FeatureFilteredIteratorImplC::stepFiltered(ST4_SEQUENCE sequence)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const d_TransactionC* transaction = d_TransactionC::current();
    const bool yields = transaction != nullptr && transaction->getAllowDirtyReadOnly();
    unsigned candidates = 0;
    for (;;) {
        ST4FeatureIteratorImplC::moveIterator(sequence);
        sequence = continuation(sequence);
        if (!not_done()) {
            return;
        }
        if (DbAbortTesterI* abort = abortTester()) {
            ++candidates;
            if (candidates % kAskAbortEvery == kAskAbortEvery - 1 && abort->AbortRequested()) {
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
        if (pastApplication()) {
            dropElement();
            return;
        }
    }
}

void ST4FeatureFilteredIteratorImplC::positionByApplication(const AnyFilterC& application, ST4_SEQUENCE sequence)
{
    FeatureC probe;
    probe.setCreatorApplication(static_cast<const FeatureApplicationFilterC&>(application).getApplication());
    if (sequence == ST4_SEQ_FIRST) {
        // From the lowest creation time: features created before the
        // epoch of the time scale are the application's too.
        probe.setCreationTime(std::numeric_limits<double>::lowest());
        (void)FW_find(&probe, ST4_KEY_FEATURE_APPL_TIME, order(), ST4_COMP_GREATER_EQUAL);  // stands on it or on nothing
        return;
    }
    probe.setCreationTime(std::numeric_limits<double>::max());
    const bool behind = ST4FeatureIteratorImplC::FW_find(&probe, ST4_KEY_FEATURE_APPL_TIME, order(), ST4_COMP_GREATER);
    stepFiltered(behind ? ST4_SEQ_PREVIOUS : ST4_SEQ_LAST);
}

bool ST4FeatureFilteredIteratorImplC::FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order,
                                              int comparison)
{
    if (!m_rest) {
        return ST4FeatureIteratorImplC::FW_find(object, key, order, comparison);
    }
    return findFeature(object, key, order, comparison, [this](const ObjectIdC& id) {
        if (m_rest->acceptCurrent(id)) {
            return FoundT::Take;
        }
        return pastApplication() ? FoundT::Stop : FoundT::SearchOn;
    });
}

}  // namespace ODM
