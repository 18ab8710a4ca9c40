#pragma once
// The typed list of the filters of class T, filter type E (the class's
// base): at most one filter of each type, all of which must hold. A list of
// the same class appended to it is flattened into it, so it never nests. An
// append that fails (20014 null, 20023 a type already held, also among the
// members of an appended list) leaves the list as it was.
//
// Its public handle comes from the filter-list handle factory.
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"

#include "Api/ODM_DbError.h"

#include <cstdint>
#include <vector>

namespace ODM {

template <class T, std::int32_t E>
class FilterListC : public FilterC<T> {
public:
    static constexpr FilterTypeEnumT c_listType = static_cast<FilterTypeEnumT>(E);

    explicit FilterListC(bool ownsMembers) : FilterC<T>(c_listType, true), m_list(ownsMembers) {}
    FilterListC(const FilterListC& other) = default;
    FilterListC& operator=(const FilterListC& other)
    {
        if (&other != this) {
            FilterC<T>::operator=(other);
            m_list = other.m_list;
        }
        return *this;
    }
    ~FilterListC() override = default;

    // Appends `filter` (or, for a list of this class, each of its members);
    // answers the first member, on which the cursor then stands.
    FilterC<T>* appendFilter(FilterC<T>* filter)
    {
        if (filter == nullptr) {
            DbErrorC::throwSpecializedError(
                20014, "FilterListC<T,E>::appendFilter\nParameter: FilterC<T>* = NULL was passed.\n", "",
                c_source, __LINE__);
        }
        std::vector<FilterC<T>*> additions;
        flatten(filter, additions);
        for (std::size_t i = 0; i < additions.size(); ++i) {
            const FilterTypeEnumT type = additions[i]->getFilterType();
            bool held = holdsType(type);
            for (std::size_t j = 0; j < i && !held; ++j) {
                held = additions[j]->getFilterType() == type;
            }
            if (held) {
                DbErrorC::throwSpecializedError(20023,
                                                "FilterListC<T,E>::appendFilter\n"
                                                "Only one filter ptr of each type can be stored in filter list!\n",
                                                "", c_source, __LINE__);
            }
        }
        for (FilterC<T>* addition : additions) {
            m_list.appendFilter(addition);
        }
        return first_filter();
    }

    FilterC<T>* first_filter() { return dynamic_cast<FilterC<T>*>(m_list.getFirstFilter()); }
    FilterC<T>* next_filter() { return dynamic_cast<FilterC<T>*>(m_list.getNextFilter()); }
    const AnyFilterListC& members() const { return m_list; }

    using FilterC<T>::meets_condition;
    [[nodiscard]] bool meets_condition(const T* object) const override { return m_list.meets_condition(object); }
    [[nodiscard]] bool isSpatialFilter() const override
    {
        for (const AnyFilterC* member : m_list.getMembers()) {
            const auto* typed = dynamic_cast<const FilterC<T>*>(member);
            if (typed != nullptr && typed->isSpatialFilter()) {
                return true;
            }
        }
        return false;
    }
    // An owning list of the same class holding clones of the members.
    [[nodiscard]] AnyFilterC* clone() const override
    {
        auto* copy = new FilterListC(true);
        try {
            copy->appendFilter(const_cast<FilterListC*>(this));
        } catch (...) {
            delete copy;
            throw;
        }
        return copy;
    }

    API::BaseC* GetApiBase() const override
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            return handle;
        }
        return CreateFilterListHandleByClassId(FilterC<T>::c_classId, const_cast<FilterListC*>(this));
    }

private:
    static constexpr const char* c_source = "DataBase/ODB/Odb_Ool/ODM_FilterList";

    // The filters an append of `filter` adds, lists of this class opened up.
    static void flatten(FilterC<T>* filter, std::vector<FilterC<T>*>& out)
    {
        auto* list = filter->getFilterType() == c_listType ? dynamic_cast<FilterListC*>(filter) : nullptr;
        if (list == nullptr) {
            out.push_back(filter);
            return;
        }
        for (FilterC<T>* member = list->first_filter(); member != nullptr; member = list->next_filter()) {
            flatten(member, out);
        }
    }

    bool holdsType(FilterTypeEnumT type) const
    {
        for (const AnyFilterC* member : m_list.getMembers()) {
            if (member->getFilterType() == type) {
                return true;
            }
        }
        return false;
    }

    AnyFilterListC m_list;
};

}  // namespace ODM
