#pragma once
// The filters of a selection that the record layer cannot apply, tested on
// each loaded candidate: what every filtered iterator implementation of
// the record-layer storage shares. A candidate is loaded through its class
// mapper (from the storage's cache, where the step has just put its
// record), tested and deleted again.
//
// One kind of filter can also position the iteration (the filter of the
// features of one application, of the attributes of one code descriptor):
// the rest filter keeps it, and whether it passed the candidate tested
// last, so that an iteration in the order of that filter's key can end at
// the first candidate it refuses.
#include "ODB/Odb_Ool/ODM_AnyFilter.h"

#include <memory>

namespace ODM {

class ClassMapperI;
class ObjectIdC;
class d_ObjectC;

class ST4RestFilterC {
public:
    // The positioning filter inside a filter (the filter itself or one of
    // its members), or null.
    using PositioningFinderT = const AnyFilterC* (*)(const AnyFilterC& filter);

    // Takes `filter` (a filter or a list of filters) over.
    ST4RestFilterC(ClassMapperI& mapper, std::unique_ptr<AnyFilterC> filter, PositioningFinderT findPositioning);
    // A clone of the other's filter, the positioning filter found in it.
    ST4RestFilterC(const ST4RestFilterC& other);
    ST4RestFilterC& operator=(const ST4RestFilterC&) = delete;
    ~ST4RestFilterC();

    // Whether the object of `id` passes; false when it does not load.
    [[nodiscard]] bool acceptCurrent(const ObjectIdC& id);
    // Whether `object` passes every filter; notes the positioning filter's
    // verdict.
    [[nodiscard]] bool meetsFilters(const d_ObjectC& object);

    // The positioning filter, or null.
    [[nodiscard]] const AnyFilterC* positioningFilter() const { return m_positioning; }
    // Whether the positioning filter passed the candidate tested last
    // (true before the first).
    [[nodiscard]] bool positioningPassed() const { return m_positioningPassed; }

private:
    ClassMapperI& m_mapper;
    std::unique_ptr<AnyFilterC> m_filter;
    PositioningFinderT m_findPositioning;
    const AnyFilterC* m_positioning = nullptr;
    bool m_positioningPassed = true;
};

}  // namespace ODM
