#pragma once
// All objects of persistent class T in one database, selected and counted
// through the storage with a filter and a sort criterion of the class.
// Its public handle comes from the extent handle factory.
#include "ODB/Odb_Ool/ODM_DomainClasses.h"
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Extent_Base.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"

namespace ODM {

template <class T>
class d_ExtentC : public d_Extent_BaseC {
public:
    static constexpr DomainClassIDEnumT c_classId = DomainClassOfT<T>::value;

    d_ExtentC(d_DatabaseC* database, bool includeSubclasses) : d_Extent_BaseC(database, includeSubclasses, c_classId)
    {
    }
    d_ExtentC(const d_ExtentC& other) = default;
    d_ExtentC& operator=(const d_ExtentC& other) = default;
    ~d_ExtentC() override = default;

    void select(const FilterC<T>* filter, const SortCriterionC<T>* sort, d_IteratorC<d_RefC<T>>& iterator,
                DbAbortTesterI* abort) const
    {
        d_Extent_BaseC::select(filter, sort, iterator, abort);
    }
    [[nodiscard]] uint32_t count(const FilterC<T>* filter, const SortCriterionC<T>* sort, DbAbortTesterI* abort) const
    {
        return d_Extent_BaseC::count(filter, sort, abort);
    }
    void setup_iterator(const SortCriterionC<T>* sort, d_IteratorC<d_RefC<T>>& iterator) const
    {
        d_Extent_BaseC::setup_iterator(sort, iterator);
    }
    [[nodiscard]] d_RefC<T> select_element(const FilterC<T>* filter, const SortCriterionC<T>* sort,
                                           DbAbortTesterI* abort) const
    {
        return d_RefC<T>(d_Extent_BaseC::select_element(filter, sort, abort));
    }
    [[nodiscard]] bool exists_element(const FilterC<T>* filter, const SortCriterionC<T>* sort,
                                      DbAbortTesterI* abort) const
    {
        return d_Extent_BaseC::exists_element(filter, sort, abort);
    }
    [[nodiscard]] bool find(d_IteratorC<d_RefC<T>>& iterator, T* object, const SortCriterionC<T>* sort,
                            int comparison) const
    {
        return d_Extent_BaseC::find(iterator, object, sort, comparison);
    }

    // A reference to the object of class T with `uniqueId` in the extent's
    // database, made without the storage: whether there is one shows when
    // the reference is loaded.
    [[nodiscard]] d_RefC<T> create_ref_for_unique_id(std::uint32_t uniqueId) const
    {
        return d_RefC<T>(ObjectIdC(database_ref(), c_classId, uniqueId));
    }

    API::BaseC* GetApiBase() const override
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            return handle;
        }
        return CreateExtentHandleByClassId(c_classId, const_cast<d_ExtentC*>(this));
    }
};

}  // namespace ODM
