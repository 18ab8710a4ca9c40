#pragma once
// A selection's technical point filters become the record layer's point
// filter, which it applies while it reads the point view: point ids
// (exact, wildcard pattern or range), status masks, coordinate classes,
// the main point, the reference system, a time range, code groups or code
// descriptors, up to three rectangles, a distance-sort point and
// instrument groups. The application filter, and any other filter of
// technical points, has no record-layer form: it is handed back as a rest
// filter, which the iteration tests on each loaded candidate. So is a
// coordinate system filter for datum kind 0, which the record layer's
// datum list cannot tell from no condition. A filter that is no filter of
// technical points can be neither mapped nor tested and is refused
// (20005), never dropped.
//
// Without a status filter, points with status bit 0 (deleted) are left
// out: a selection with filters never shows them.
#include "ODB/Odb_Dbs/ODM_ST4PointFilterWrapper.h"

#include <memory>

namespace ODM {

class AnyFilterC;

// The split of a selection's filter: the point filter (always made: it
// leaves deleted points out at least) and the rest, a technical point
// filter list that owns clones of the rest filters (null when every filter
// mapped).
struct TechPointFilterMappingT {
    std::unique_ptr<ST4PointFilterWrapperC> wrapper;
    std::unique_ptr<AnyFilterC> rest;
};

// `filter` is one technical point filter or a list of them. 20003 null
// filter; 20005 a filter of another class or a list inside the list; 20006
// a status mask bit above bit 5 or a coordinate class mask above 0xFF;
// 20012 more than 7 instrument groups; 20024 a rectangle or distance point
// in a system of kind 0 or 4; 20027 a point id over 48 bytes of UTF-8.
// After an error nothing is left to the caller.
[[nodiscard]] TechPointFilterMappingT mapTechPointFilter(const AnyFilterC* filter);

}  // namespace ODM
