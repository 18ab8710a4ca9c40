#pragma once
// The extent of control point pairs: ordered by unique id (sort key 0, the
// storage order) or transformation (1). The record layer has no filter for
// them: a selection's filters are tested on the loaded objects. The filter
// of one transformation's pairs positions the iteration on that
// transformation's first or last pair and ends it at the first pair of
// another transformation.
#include "ODB/Odb_Dbs/ODM_ST4ControlPointPairMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"

namespace ODM {

using ST4ControlPointPairIteratorImplC = ST4ObjectIteratorImplT<ST4ControlPointPairMapperC>;

struct ST4ControlPointPairFilteringT {
    using MapperT = ST4ControlPointPairMapperC;
    using PositioningFilterT = CtrlPntPairParentFilterC;
    using FilterListT = FilterListC<ControlPointPairC, FT_ControlPointPairList>;
    // Transformation order.
    [[nodiscard]] static ST4PositioningT positioning(const CtrlPntPairParentFilterC& /*filter*/)
    {
        return {ControlPointPairC::c_transformationSortKey, ST4_KEY_TRF_NUMBER, ST4_COMP_EQUAL};
    }
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ControlPointPairExtentImpl";

    static void aimProbe(ControlPointPairC& probe, const CtrlPntPairParentFilterC& filter, bool /*last*/)
    {
        probe.setTransformation(filter.getParent());
    }
};

using ST4ControlPointPairFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4ControlPointPairFilteringT>;

using ST4ControlPointPairFamilyT = ST4RestFilteredFamilyT<ST4ControlPointPairFilteringT, ST4_KEY_TRF_NUMBER>;

using ST4ControlPointPairExtentImplC = ST4FamilyExtentImplT<ST4ControlPointPairFamilyT>;

}  // namespace ODM
