#pragma once
// The values a filter selects by (feature types, instrument groups, code
// group or code descriptor references): appended at the end without a
// duplicate check, read back by index. The storage reads the whole list
// when it maps the filter; an empty list sets no condition.
#include "Api/ODM_DbError.h"

#include <cstddef>
#include <vector>

namespace ODM {

template <class Item>
class FilterItemListT {
public:
    FilterItemListT() { m_items.reserve(c_reserved); }
    explicit FilterItemListT(const Item& first) : FilterItemListT() { m_items.push_back(first); }

    void append(const Item& item) { m_items.push_back(item); }
    void clear() { m_items.clear(); }
    int getCount() const { return static_cast<int>(m_items.size()); }
    // 20031 for an index (taken as unsigned, so a negative one too) not
    // below the count.
    [[nodiscard]] Item getAt(int index) const
    {
        if (static_cast<unsigned>(index) >= m_items.size()) {
            DbErrorC::throwSpecializedError(20031, "", "", "DataBase/ODB/Odb_Ool/ODM_FilterItemList", __LINE__);
        }
        return m_items[static_cast<unsigned>(index)];
    }
    const std::vector<Item>& items() const { return m_items; }

private:
    // Room for the few values a selection usually names.
    static constexpr std::size_t c_reserved = 4;

    std::vector<Item> m_items;
};

}  // namespace ODM
