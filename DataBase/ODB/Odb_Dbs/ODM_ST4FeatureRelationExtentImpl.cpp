#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationExtentImpl.h"

#include "ODB/Odb_Ool/ODM_Feature.h"

#include <limits>

namespace ODM {

void ST4FeatureRelationFilteringT::aimProbe(FeatureRelationC& probe, const FeatureRelationParentFilterC& filter,
                                            bool last)
{
    if (!filter.getUseParentRelation()) {
        probe.setChildFeature(filter.getParent());
        return;
    }
    probe.setParentFeature(filter.getParent());
    // The parent index compares sequence numbers as signed 32-bit numbers:
    // a parent's keys run from 0x80000000 up to 0x7FFFFFFF. (A first child
    // searched from 0 would leave out those numbered 0x80000000 and above,
    // which a walk from the last child finds.)
    const std::int32_t sequence =
        last ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    probe.setChildSequenceNumber(static_cast<std::uint32_t>(sequence));
}

ST4_KEYTYPE ST4FeatureRelationFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case FeatureRelationC::c_parentSortKey: return ST4_KEY_FEATURE_REL_PARENT_SEQUENCE;
    case FeatureRelationC::c_childSortKey: return ST4_KEY_FEATURE_REL_CHILD;
    default: return ST4_KEY_FEATURE_REL_NUMBER;
    }
}

}  // namespace ODM
