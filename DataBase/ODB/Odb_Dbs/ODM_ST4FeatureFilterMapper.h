#pragma once
// A selection's feature filters become one record filter of the feature
// records, which the record layer applies while it reads: status masks,
// geometry types, feature types, a rectangle, code groups, code
// descriptors and a distance-sort point. The application filter, and any
// other filter of features, has no record-layer form: it is handed back as
// a rest filter, which the iteration tests on each loaded candidate. A
// filter that is no filter of features can be neither mapped nor tested
// and is refused (20005), never dropped.
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterWrapper.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"

#include <cstdint>
#include <memory>

namespace ODM {

class CoordinatePointC;
class CoordinateReferenceSystemC;
class FeatureCodeDescriptorFilterC;
class FeatureCodeGroupFilterC;
class FeatureDistanceSortFilterC;
class FeatureGeometryTypeFilterC;
class FeatureRectangleFilterC;
class FeatureStatusFilterC;
class FeatureTypeFilterC;
class RectangleC;

// The split of a selection's filter. Each part is null when it holds
// nothing: no wrapper when no filter sets a record condition, no rest when
// every filter mapped. The rest is a feature filter list that owns clones
// of the rest filters.
struct FeatureFilterMappingT {
    std::unique_ptr<ST4FeatureFilterWrapperC> wrapper;
    std::unique_ptr<AnyFilterC> rest;
};

// `filter` is one filter of features or a list of them. 20003 null
// filter; 20005 a filter of another class; 20006 a status bit outside the
// feature status bits or a geometry type bit above bit 16; 20012 more than
// 16 feature types; 20024 a rectangle or distance point in a system without
// plane position. After an error nothing is left to the caller.
[[nodiscard]] FeatureFilterMappingT mapFeatureFilter(const AnyFilterC* filter);

// The record-layer parts, each filling its part of `wrapper` (made when it
// has something to set).
void mapFeatureStatusFilter(const FeatureStatusFilterC& filter, std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);
void mapFeatureGeometryTypeFilter(const FeatureGeometryTypeFilterC& filter,
                                  std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);
void mapFeatureTypeFilter(const FeatureTypeFilterC& filter, std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);
void mapFeatureRectangleFilter(const FeatureRectangleFilterC& filter,
                               std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);
void mapFeatureCodeGroupFilter(const FeatureCodeGroupFilterC& filter,
                               std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);
void mapFeatureCodeDescriptorFilter(const FeatureCodeDescriptorFilterC& filter,
                                    std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);
void mapFeatureDistanceSortFilter(const FeatureDistanceSortFilterC& filter,
                                  std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper);

// The area block of a rectangle (active, its datum and system kind, its
// corners as given: the record layer orders them) and the reference point
// of a distance sort (its datum and system kind, the plane position,
// active), as every record filter of positions holds them.
void mapFilterRectangle(const RectangleC& rectangle, ST4_FILTERRECT& area);
void mapSortPoint(const CoordinateReferenceSystemC& system, const CoordinatePointC& point, ST4_SORTPOINT& sort);

// The status bits a record filter can test: those of the status mask
// (20006 for any other bit).
[[nodiscard]] std::uint32_t mapFeatureStatusMask(std::uint32_t filterMask);

}  // namespace ODM
