#pragma once
// The extent of technical points: ordered by unique id (sort key 0, the
// storage order), point id (1), time stamp (2), creator application and
// time stamp (3), or spatially (4: nearest first from a distance-sort
// point, or over a rectangle). Rows of the point view without a technical
// point are passed over. Filters the record layer can apply become its
// point filter (a selection with filters leaves deleted points out unless
// it filters on status); the others are tested on each loaded candidate.
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4SpatialExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TechPointFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TechPointMapper.h"

namespace ODM {

struct ST4TechPointFilteringT {
    using MapperT = ST4TechPointMapperC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TechPointExtentImpl";
};

struct ST4TechPointFamilyT : ST4SplitFilterFamilyT<ST4TechPointFamilyT> {
    using ObjectT = TechnicalPointC;
    using IteratorImplT = ST4ObjectIteratorImplT<ST4TechPointMapperC>;
    using FilteredIteratorImplT = ST4RestFilteredIteratorImplT<ST4TechPointFilteringT>;
    using RecordIteratorT = ST4PointCoordIteratorC;
    using FilteredRecordIteratorT = ST4FilteredPointCoordIteratorC;
    // The coordinate records: one a point.
    static constexpr ST4_RECTYPE c_recordType = ST4_COORD::c_recordType;
    static constexpr std::int32_t c_spatialSortKey = 4;
    static constexpr const char* c_source = ST4TechPointFilteringT::c_source;
    static constexpr const char* c_name = ST4TechPointMapperC::c_extentName;

    // The record index of a sort key (any other key: the storage order).
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    [[nodiscard]] static TechPointFilterMappingT mapFilter(const AnyFilterC* filter)
    {
        return mapTechPointFilter(filter);
    }
};

using ST4TechPointIteratorImplC = ST4TechPointFamilyT::IteratorImplT;
using ST4TechPointExtentImplC = ST4SpatialExtentImplT<ST4TechPointFamilyT>;

}  // namespace ODM
