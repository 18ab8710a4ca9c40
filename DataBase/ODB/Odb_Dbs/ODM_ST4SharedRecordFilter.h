#pragma once
// The record filter of one record type that a selection maps its filters
// onto, for a filter that holds its lists in place (so the copy the record
// layer keeps of it points at nothing a wrapper frees). Copies share one
// filter (the copies of a filtered iterator and its clones); it is not
// changed once the mapping is done, so the sharing is safe. DerivedT is
// the wrapper of the record type.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <array>
#include <cstring>
#include <memory>

namespace ODM {

template <class DerivedT, class FilterT, ST4_RECTYPE RecordType>
class ST4SharedRecordFilterT {
public:
    // The record type the filter is set for.
    static constexpr ST4_RECTYPE c_recordType = RecordType;

    // An empty filter, every byte zero: every record passes.
    ST4SharedRecordFilterT() : m_filter(std::make_shared<FilterT>())
    {
        std::memset(static_cast<void*>(m_filter.get()), 0, sizeof(FilterT));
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
        if (std::memcmp(m_filter.get(), empty.data(), empty.size()) == 0) {
            return ST4_ClearFilter(projectHandle, RecordType);
        }
        return ST4_SetFilter(projectHandle, *m_filter);
    }

    [[nodiscard]] const FilterT& getFilter() const { return *m_filter; }
    // For the mapping, before the wrapper is shared.
    [[nodiscard]] FilterT& editFilter() { return *m_filter; }

private:
    std::shared_ptr<FilterT> m_filter;
};

}  // namespace ODM
