#pragma once
// The record filter of feature records that a selection of features maps
// its filters onto, with the id lists of its code group and code
// descriptor conditions. Copies share one filter and its lists (the copies
// of a filtered iterator and its clones); neither is changed once the
// mapping is done, so the sharing is safe.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ODM {

class ST4FeatureFilterWrapperC {
public:
    // The filter and the lists its id pointers point into.
    struct SharedFilterT {
        ST4_FEATUREFILTER filter{};
        std::vector<std::uint32_t> codeGroupIds;
        std::vector<std::uint32_t> codeDescriptorIds;
    };

    // An empty filter: every record passes.
    ST4FeatureFilterWrapperC();
    ST4FeatureFilterWrapperC(const ST4FeatureFilterWrapperC&) = default;
    ST4FeatureFilterWrapperC& operator=(const ST4FeatureFilterWrapperC&) = delete;
    virtual ~ST4FeatureFilterWrapperC() = default;

    // A new wrapper sharing the filter.
    [[nodiscard]] ST4FeatureFilterWrapperC* clone() const { return new ST4FeatureFilterWrapperC(*this); }
    // Sets the filter as the project's filter of feature records, or clears
    // that when the filter is empty; the record layer's result.
    [[nodiscard]] short apply(short projectHandle) const;

    [[nodiscard]] const ST4_FEATUREFILTER& getFilter() const { return m_shared->filter; }
    // For the mapping, before the wrapper is shared.
    [[nodiscard]] SharedFilterT& editFilter() { return *m_shared; }

private:
    std::shared_ptr<SharedFilterT> m_shared;
};

}  // namespace ODM
