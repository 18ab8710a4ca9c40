/*
 * Answers selections and searches over application records through the record index that belongs
 * to a sort key. A selection picks a filtered or a plain record iterator, positions it and hands
 * it over to a new ST4ApplicationIteratorImplC. A search works on such an iterator passed in by
 * the caller and leaves the positioning to it. Both translate the sort key in the same place, so a
 * key means the same index in either.
 */
#include "ODB/Odb_Dbs/ODM_ST4ApplicationExtentImpl.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

namespace ODM {

namespace {

constexpr const char* kST4ApplicationExtentImplSource = "DataBase/ODB/Odb_Dbs/ODM_ST4ApplicationExtentImpl";

}  // namespace

std::uint32_t ST4ApplicationExtentImplC::cardinality()
{
    return countRecords(ST4ApplicationRecordTraitsT::c_recordType);
}

ST4_KEYTYPE ST4ApplicationExtentImplC::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_APPL_TYPE;
    case 2: return ST4_KEY_APPL_CREATION_TIME;
    default: return ST4_KEY_APPL_NUMBER;
    }
}

bool ST4ApplicationExtentImplC::find(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                                     int comparison)
{
    // Taken before the transaction check and held through FW_find, so check and search run under
    // one lock.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkTransaction();
    if (sort == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kST4ApplicationExtentImplSource, __LINE__);
    }
    // A null iterator fails the cast as well and gives 20009.
    auto* impl = dynamic_cast<ST4ApplicationIteratorImplC*>(iterator);
    if (impl == nullptr) {
        DbErrorC::throwSpecializedError(20009, "", "", kST4ApplicationExtentImplSource, __LINE__);
    }
    return impl->FW_find(object, toKeyType(sort->getSortKey()), sort->getSortOrder(), comparison);
}

std::unique_ptr<IteratorImplI> ST4ApplicationExtentImplC::createIterator(const AnyFilterC* filter,
                                                                         const AnySortCriterionC* sort,
                                                                         DbAbortTesterI* abort)
{
    const SortorderEnumT order = sort != nullptr ? sort->getSortOrder() : SO_Ascending;
    const std::int32_t sortKey = sort != nullptr ? sort->getSortKey() : 0;
    // The mapping returns null for a filter that sets no condition, such as an empty type list;
    // the plain iterator then serves as if no filter had been given.
    std::unique_ptr<ST4ApplicationFilterWrapperC> wrapper = filter != nullptr ? mapApplicationFilter(filter) : nullptr;
    std::unique_ptr<ST4RecordIteratorC> records;
    if (wrapper) {
        records = std::make_unique<ST4FilteredApplicationIteratorC>(m_projectHandle, std::move(wrapper));
    } else {
        records = std::make_unique<ST4ApplicationIteratorC>(m_projectHandle);
    }
    // Only the index is chosen here; the sort direction goes to the iterator implementation below.
    const short selected = records->findFirst(toKeyType(sortKey));
    if (selected != ST4_OK) {
        throwReadError(selected, "ST4ApplicationExtentImplC::selectIndex\n", __LINE__);
    }
    auto impl = std::make_unique<ST4ApplicationIteratorImplC>(m_database, order, abort);
    impl->setRecordIterator(std::move(records));
    // The records must be in place before reset can put the iterator on its first element.
    impl->reset(false);
    return impl;
}

}  // namespace ODM
