#pragma once
// The record filter of one record type that a selection maps its filters
// onto. Copies share one filter (the copies of a filtered iterator and its
// clones); it is not changed once the mapping is done, so the sharing is
// safe. DerivedT is the wrapper of the record type.
//
// A filter whose pointers name lists keeps them beside it in BlockT, a
// struct with the filter as its member `filter` and the lists its pointers
// point into, so the copy the record layer keeps of the filter never
// points at anything a wrapper frees before its last copy goes. A filter
// that holds its lists in place is its own block.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace ODM {

template <class DerivedT, class FilterT, ST4_RECTYPE RecordType, class BlockT = FilterT>
class ST4SharedRecordFilterT {
public:
    using RecordFilterT = FilterT;
    using SharedFilterT = BlockT;
    // The record type the filter is set for.
    static constexpr ST4_RECTYPE c_recordType = RecordType;

    // An empty filter, every byte zero: every record passes.
    ST4SharedRecordFilterT() : m_block(std::make_shared<BlockT>())
    {
        std::memset(static_cast<void*>(&filterOf(*m_block)), 0, sizeof(FilterT));
    }
    ST4SharedRecordFilterT(const ST4SharedRecordFilterT&) = default;
    ST4SharedRecordFilterT& operator=(const ST4SharedRecordFilterT&) = delete;
    virtual ~ST4SharedRecordFilterT() = default;

    // A new wrapper sharing the filter.
    [[nodiscard]] DerivedT* clone() const { return new DerivedT(static_cast<const DerivedT&>(*this)); }
    // Sets the filter as the project's filter of the record type, or clears
    // that when the filter is empty; the record layer's result.
    [[nodiscard]] short apply(short projectHandle) const
    {
        static const std::array<unsigned char, sizeof(FilterT)> empty{};
        const FilterT& filter = getFilter();
        if (std::memcmp(&filter, empty.data(), empty.size()) == 0) {
            return ST4_ClearFilter(projectHandle, RecordType);
        }
        return ST4_SetFilter(projectHandle, filter);
    }

    [[nodiscard]] const FilterT& getFilter() const { return filterOf(*m_block); }
    // For the mapping, before the wrapper is shared.
    [[nodiscard]] BlockT& editFilter() { return *m_block; }

private:
    static FilterT& filterOf(BlockT& block)
    {
        if constexpr (std::is_same_v<BlockT, FilterT>) {
            return block;
        } else {
            return block.filter;
        }
    }

    std::shared_ptr<BlockT> m_block;
};

// The block of `wrapper` for the mapping; the wrapper is made on first need.
template <class WrapperT>
[[nodiscard]] typename WrapperT::SharedFilterT& editMade(std::unique_ptr<WrapperT>& wrapper)
{
    if (!wrapper) {
        wrapper = std::make_unique<WrapperT>();
    }
    return wrapper->editFilter();
}

// An id list condition of the record filter: the unique ids `idAt(i)` for
// i below `count` go to the block's list `ids`, which the filter's
// `recordIds` points into, and their number to `recordCount`. No ids (a
// count of 0 or below) set no condition and make no wrapper.
template <class WrapperT, class IdAtT>
void mapIdList(std::unique_ptr<WrapperT>& wrapper, int count, const IdAtT& idAt,
               std::vector<std::uint32_t> WrapperT::SharedFilterT::*ids,
               std::uint32_t WrapperT::RecordFilterT::*recordCount,
               const std::uint32_t* WrapperT::RecordFilterT::*recordIds)
{
    if (count <= 0) {
        return;
    }
    typename WrapperT::SharedFilterT& block = editMade(wrapper);
    std::vector<std::uint32_t>& list = block.*ids;
    list.clear();
    for (int i = 0; i < count; ++i) {
        list.push_back(idAt(i));
    }
    block.filter.*recordCount = std::uint32_t(count);
    block.filter.*recordIds = list.data();
}

}  // namespace ODM
