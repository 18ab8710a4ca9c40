#pragma once
// The extent of code attribute instances: ordered by unique id (sort key
// 0, the storage order) or code instance (1). The record layer has no
// filter for them: a selection's filters are tested on the loaded objects.
// The filter of one code instance's attribute values positions the
// iteration on that code instance's first or last value and ends it at the
// first value of another code instance.
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"

namespace ODM {

using ST4CodeAttributeInstanceIteratorImplC = ST4ObjectIteratorImplT<ST4CodeAttributeInstanceMapperC>;

struct ST4CodeAttributeInstanceFilteringT {
    using MapperT = ST4CodeAttributeInstanceMapperC;
    using PositioningFilterT = CodeAttributeInstanceParentFilterC;
    using FilterListT = FilterListC<CodeAttributeInstanceC, FT_CodeAttributeInstanceList>;
    // Code instance order.
    [[nodiscard]] static ST4PositioningT positioning(const CodeAttributeInstanceParentFilterC& /*filter*/)
    {
        return {CodeAttributeInstanceC::c_codeInstanceSortKey, ST4_KEY_ATTRINST_CODEINST, ST4_COMP_EQUAL};
    }
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceExtentImpl";

    static void aimProbe(CodeAttributeInstanceC& probe, const CodeAttributeInstanceParentFilterC& filter,
                         bool /*last*/)
    {
        probe.setCodeInstance(filter.getParent());
    }
};

using ST4CodeAttributeInstanceFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4CodeAttributeInstanceFilteringT>;

using ST4CodeAttributeInstanceFamilyT = ST4RestFilteredFamilyT<ST4CodeAttributeInstanceFilteringT, ST4_KEY_ATTRINST_CODEINST>;

using ST4CodeAttributeInstanceExtentImplC = ST4FamilyExtentImplT<ST4CodeAttributeInstanceFamilyT>;

}  // namespace ODM
