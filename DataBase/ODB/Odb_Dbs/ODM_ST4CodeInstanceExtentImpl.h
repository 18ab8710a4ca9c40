#pragma once
// The extent of code instances: ordered by unique id (sort key 0, the
// storage order), code descriptor (1), owner (2) or last edit time (3). The
// record layer has no filter for them: a selection's filters are tested on
// the loaded objects. The filter of one owner's code instances positions
// the iteration on that owner's first or last code instance and ends it at
// the first code instance of another owner.
#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_CodeInstParentFilter.h"

namespace ODM {

using ST4CodeInstanceIteratorImplC = ST4ObjectIteratorImplT<ST4CodeInstanceMapperC>;

struct ST4CodeInstanceFilteringT {
    using MapperT = ST4CodeInstanceMapperC;
    using PositioningFilterT = CodeInstParentFilterC;
    using FilterListT = FilterListC<CodeInstanceC, FT_CodeInstanceList>;
    // Owner order.
    [[nodiscard]] static ST4PositioningT positioning(const CodeInstParentFilterC& /*filter*/)
    {
        return {CodeInstanceC::c_ownerSortKey, ST4_KEY_CODEINST_OWNER, ST4_COMP_EQUAL};
    }
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeInstanceExtentImpl";

    static void aimProbe(CodeInstanceC& probe, const CodeInstParentFilterC& filter, bool /*last*/)
    {
        probe.setOwner(filter.getParentReference(), filter.getParentType());
    }
};

using ST4CodeInstanceFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4CodeInstanceFilteringT>;

// More orders than the second.
struct ST4CodeInstanceFamilyT : ST4RestFilteredFamilyT<ST4CodeInstanceFilteringT, ST4_KEY_CODEINST_DESCR> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
};

using ST4CodeInstanceExtentImplC = ST4FamilyExtentImplT<ST4CodeInstanceFamilyT>;

}  // namespace ODM
