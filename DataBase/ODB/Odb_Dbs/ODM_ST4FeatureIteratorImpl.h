#pragma once
// The iterator implementations of features: the record-backed iteration
// over feature records, searching from a feature object; and the filtered
// one (ODM_ST4RestFilteredIteratorImpl.h), which tests the filters the
// record layer cannot apply on each loaded candidate. With the filter of
// one application's features it finds the first and last of them through
// the index on creator application and creation time, iterates in that
// order from then on, and ends at the first feature of another
// application.
//
// Included by the sources of the feature family only.
#include "ODB/Odb_Dbs/ODM_ST4FeatureMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"

namespace ODM {

using ST4FeatureIteratorImplC = ST4ObjectIteratorImplT<ST4FeatureMapperC>;

struct ST4FeatureFilteringT {
    using MapperT = ST4FeatureMapperC;
    using PositioningFilterT = FeatureApplicationFilterC;
    using FilterListT = FilterListC<FeatureC, FT_FeatureList>;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl";

    // Creator application and creation time.
    [[nodiscard]] static ST4PositioningT positioning(const FeatureApplicationFilterC& /*filter*/)
    {
        return {4, ST4_KEY_FEATURE_APPL_TIME, ST4_COMP_GREATER_EQUAL};
    }
    // The application's lowest creation time, or past its highest.
    static void aimProbe(FeatureC& probe, const FeatureApplicationFilterC& filter, bool last);
};

using ST4FeatureFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4FeatureFilteringT>;

}  // namespace ODM
