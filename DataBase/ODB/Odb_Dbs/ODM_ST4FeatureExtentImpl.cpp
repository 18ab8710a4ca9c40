#include "ODB/Odb_Dbs/ODM_ST4FeatureExtentImpl.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_Filter.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureExtentImpl";

bool supportsSpatialOrder(const AnyFilterC* filter)
{
    const auto* typed = dynamic_cast<const FilterC<FeatureC>*>(filter);
    return typed != nullptr && typed->isSpatialFilter();
}

}  // namespace

std::uint32_t ST4FeatureExtentImplC::cardinality()
{
    return countRecords(ST4FeatureRecordTraitsT::c_recordType);
}

ST4_KEYTYPE ST4FeatureExtentImplC::toKeyType(std::int32_t sortKey)
{
    if (sortKey == FeatureC::c_spatialSortKey) {
        return ST4_KEY_AREA;
    }
    if (sortKey > 0 && sortKey < FeatureC::c_spatialSortKey) {
        return ST4_KEYTYPE(ST4_KEY_FEATURE_NUMBER + sortKey);
    }
    return ST4_KEY_FEATURE_NUMBER;
}

bool ST4FeatureExtentImplC::find(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                                 int comparison)
{
    checkTransaction();
    if (sort == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kSource, __LINE__);
    }
    if (sort->getSortKey() == FeatureC::c_spatialSortKey) {
        DbErrorC::throwSpecializedError(20030, "", "", kSource, __LINE__);
    }
    auto* impl = dynamic_cast<ST4FeatureIteratorImplC*>(iterator);
    if (impl == nullptr) {
        DbErrorC::throwSpecializedError(20009, "", "", kSource, __LINE__);
    }
    return impl->FW_find(object, toKeyType(sort->getSortKey()), sort->getSortOrder(), comparison);
}

std::unique_ptr<IteratorImplI> ST4FeatureExtentImplC::createIterator(const AnyFilterC* filter,
                                                                     const AnySortCriterionC* sort,
                                                                     DbAbortTesterI* abort)
{
    const SortorderEnumT order = sort != nullptr ? sort->getSortOrder() : SO_Ascending;
    const std::int32_t sortKey = sort != nullptr ? sort->getSortKey() : 0;
    FeatureFilterMappingT mapping;
    if (filter != nullptr) {
        mapping = mapFeatureFilter(filter);
    }
    if (sortKey == FeatureC::c_spatialSortKey) {
        if (!supportsSpatialOrder(filter)) {
            DbErrorC::throwSpecializedError(20030, "", "", kSource, __LINE__);
        }
        if (order == SO_Descending) {
            DbErrorC::throwSpecializedError(20001, "", "", kSource, __LINE__);
        }
    }
    std::unique_ptr<ST4RecordIteratorC> records;
    if (mapping.wrapper) {
        records = std::make_unique<ST4FilteredFeatureIteratorC>(m_projectHandle, std::move(mapping.wrapper));
    } else {
        records = std::make_unique<ST4FeatureIteratorC>(m_projectHandle);
    }
    const short selected = records->findFirst(toKeyType(sortKey));
    if (selected != ST4_OK) {
        throwReadError(selected, "ST4FeatureExtentImplC::selectIndex\n", __LINE__);
    }
    std::unique_ptr<ST4FeatureIteratorImplC> impl;
    if (mapping.rest) {
        auto filtered = std::make_unique<ST4FeatureFilteredIteratorImplC>(m_database, order, abort, sortKey);
        filtered->setFilter(std::move(mapping.rest));
        impl = std::move(filtered);
    } else {
        impl = std::make_unique<ST4FeatureIteratorImplC>(m_database, order, abort);
    }
    impl->setRecordIterator(std::move(records));
    impl->reset(false);
    return impl;
}

}  // namespace ODM
