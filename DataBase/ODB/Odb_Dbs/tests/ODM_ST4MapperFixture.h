#pragma once
// The job of ST4JobFixture with what the mappers' tests do over and over:
// commit what a step creates, load an object by its unique id, and list
// the unique ids an extent selects.
#include "ODM_ST4JobFixture.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace OdmTest {

class ST4MapperFixture : public ST4JobFixture {
protected:
    void TearDown() override
    {
        m_transaction.reset();
        ST4JobFixture::TearDown();
    }

    void begin()
    {
        m_transaction = std::make_unique<ODM::d_TransactionC>();
        m_transaction->begin();
    }

    // Commits what `make` creates; the unique ids of the objects it returns.
    std::vector<std::uint32_t> commit(const std::function<std::vector<ODM::d_ObjectC*>()>& make)
    {
        begin();
        const std::vector<ODM::d_ObjectC*> created = make();
        m_transaction->checkpoint();
        std::vector<std::uint32_t> uniqueIds;
        for (const ODM::d_ObjectC* object : created) {
            uniqueIds.push_back(object->get_unique_id());
        }
        m_transaction->commit();
        m_transaction.reset();
        return uniqueIds;
    }

    template <class T>
    ODM::d_RefC<T> refTo(std::uint32_t uniqueId)
    {
        return ODM::d_RefC<T>(
            ODM::ObjectIdC(m_database->get_database_ref(), ODM::DomainClassOfT<T>::value, uniqueId));
    }

    template <class T>
    T* load(std::uint32_t uniqueId)
    {
        return refTo<T>(uniqueId).get();
    }

    // The unique ids of the elements, in iteration order.
    template <class T>
    std::vector<std::uint32_t> selected(const ODM::AnyFilterC* filter, ODM::SortorderEnumT order,
                                        std::int32_t key = 0, ODM::DbAbortTesterI* abort = nullptr)
    {
        ODM::d_ExtentC<T> extent(m_database.get(), false);
        const ODM::SortCriterionC<T> sort(order, key);
        ODM::d_IteratorC<ODM::d_RefC<T>> iterator;
        // Through the untyped selection: filters of any class reach the storage.
        static_cast<ODM::d_Extent_BaseC&>(extent).select(filter, &sort, iterator, abort);
        std::vector<std::uint32_t> uniqueIds;
        for (; iterator.not_done(); iterator.advance()) {
            uniqueIds.push_back(iterator.get_element().get_object_id().get_unique_id());
        }
        return uniqueIds;
    }

    std::unique_ptr<ODM::d_TransactionC> m_transaction;
};

}  // namespace OdmTest
