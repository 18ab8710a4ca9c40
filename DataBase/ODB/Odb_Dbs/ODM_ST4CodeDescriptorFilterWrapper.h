#pragma once
// The record filter of code descriptor records that a selection of code
// descriptors maps its filters onto: code groups (listed or excluded, by
// unique id) and intended uses. The wrapper owns the list of code group ids
// the filter points at; copies share filter and list (the copies of a
// filtered iterator and its clones), which are not changed once the mapping
// is done. The record layer keeps its own copy of the list when the filter
// is set on a project.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ODM {

class ST4CodeDescriptorFilterWrapperC {
public:
    // An empty filter: every record passes.
    ST4CodeDescriptorFilterWrapperC();
    ST4CodeDescriptorFilterWrapperC(const ST4CodeDescriptorFilterWrapperC&) = default;
    ST4CodeDescriptorFilterWrapperC& operator=(const ST4CodeDescriptorFilterWrapperC&) = delete;
    virtual ~ST4CodeDescriptorFilterWrapperC() = default;

    // A new wrapper sharing the filter.
    [[nodiscard]] ST4CodeDescriptorFilterWrapperC* clone() const { return new ST4CodeDescriptorFilterWrapperC(*this); }
    // Sets the filter as the project's filter of code descriptor records,
    // or clears that when the filter is empty; the record layer's result.
    [[nodiscard]] short apply(short projectHandle) const;

    [[nodiscard]] const ST4_CODEDESCRFILTER& getFilter() const { return m_shared->filter; }
    // For the mapping, before the wrapper is shared.
    [[nodiscard]] ST4_CODEDESCRFILTER& editFilter() { return m_shared->filter; }
    // The code group condition: `groups` listed (mode 1) or excluded (2).
    void setGroups(std::vector<std::uint32_t> groups, std::int32_t mode);

private:
    struct SharedFilterT {
        ST4_CODEDESCRFILTER filter{};
        std::vector<std::uint32_t> groups;
    };

    std::shared_ptr<SharedFilterT> m_shared;
};

}  // namespace ODM
