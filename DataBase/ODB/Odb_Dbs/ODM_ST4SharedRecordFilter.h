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
#include <memory>
#include <type_traits>

namespace ODM {

template <class DerivedT, class FilterT, ST4_RECTYPE RecordType, class BlockT = FilterT>
class ST4SharedRecordFilterT {
public:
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

}  // namespace ODM
