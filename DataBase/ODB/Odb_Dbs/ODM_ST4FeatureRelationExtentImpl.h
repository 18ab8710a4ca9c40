#pragma once
// The extent of feature relations: ordered by unique id (sort key 0, the
// storage order), parent feature and child sequence number (1) or child
// feature (2). The record layer has no filter for relations: a selection's
// filters are tested on the loaded relations. The filter of one feature's
// relations positions: on its parent side (the feature's children, in
// sequence order, a child with sequence number 0 first) through the parent
// index, on its child side (the feature's parents) through the child
// index, and the walk ends at the first relation of another feature.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"

namespace ODM {

using ST4FeatureRelationIteratorImplC = ST4ObjectIteratorImplT<ST4FeatureRelationMapperC>;

struct ST4FeatureRelationFilteringT {
    using MapperT = ST4FeatureRelationMapperC;
    using PositioningFilterT = FeatureRelationParentFilterC;
    using FilterListT = FilterListC<FeatureRelationC, FT_FeatureRelationList>;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureRelationExtentImpl";

    // Parent side: by parent feature and sequence number, the first child
    // being the one of the lowest sequence number from 0 on; child side: by
    // child feature.
    [[nodiscard]] static ST4PositioningT positioning(const FeatureRelationParentFilterC& filter)
    {
        if (filter.getUseParentRelation()) {
            return {FeatureRelationC::c_parentSortKey, ST4_KEY_FEATURE_REL_PARENT_SEQUENCE, ST4_COMP_GREATER_EQUAL};
        }
        return {FeatureRelationC::c_childSortKey, ST4_KEY_FEATURE_REL_CHILD, ST4_COMP_EQUAL};
    }
    static void aimProbe(FeatureRelationC& probe, const FeatureRelationParentFilterC& filter, bool last);
};

using ST4FeatureRelationFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4FeatureRelationFilteringT>;

// More orders than the second.
struct ST4FeatureRelationFamilyT
    : ST4RestFilteredFamilyT<ST4FeatureRelationFilteringT, ST4_KEY_FEATURE_REL_PARENT_SEQUENCE> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
};

using ST4FeatureRelationExtentImplC = ST4FamilyExtentImplT<ST4FeatureRelationFamilyT>;

}  // namespace ODM
