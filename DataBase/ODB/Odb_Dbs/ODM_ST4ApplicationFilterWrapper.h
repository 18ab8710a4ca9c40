#pragma once
// The record filter of application records that a selection of
// applications maps its filters onto. Copies share one filter (the copies
// of a filtered iterator and its clones); it is not changed once the
// mapping is done, so the sharing is safe. The filter holds its lists in
// place, so the copy the record layer keeps of it points at nothing a
// wrapper frees.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"

#include <memory>

namespace ODM {

class ST4ApplicationFilterWrapperC {
public:
    // An empty filter: every record passes.
    ST4ApplicationFilterWrapperC();
    ST4ApplicationFilterWrapperC(const ST4ApplicationFilterWrapperC&) = default;
    ST4ApplicationFilterWrapperC& operator=(const ST4ApplicationFilterWrapperC&) = delete;
    virtual ~ST4ApplicationFilterWrapperC() = default;

    // A new wrapper sharing the filter.
    [[nodiscard]] ST4ApplicationFilterWrapperC* clone() const { return new ST4ApplicationFilterWrapperC(*this); }
    // Sets the filter as the project's filter of application records, or
    // clears that when the filter is empty; the record layer's result.
    [[nodiscard]] short apply(short projectHandle) const;

    [[nodiscard]] const ST4_APPLFILTER& getFilter() const { return *m_filter; }
    // For the mapping, before the wrapper is shared.
    [[nodiscard]] ST4_APPLFILTER& editFilter() { return *m_filter; }

private:
    std::shared_ptr<ST4_APPLFILTER> m_filter;
};

}  // namespace ODM
