#pragma once
// The extent of free codes: ordered by unique id (sort key 0, the storage
// order), time stamp (1) or creator application and time stamp (2). The
// record layer has no filter for them: a selection's filters are tested on
// the loaded objects. The filter of one application's free codes positions
// the iteration on that application's first or last free code and ends it
// at the first free code of another application.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4FreeCodeMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"

namespace ODM {

using ST4FreeCodeIteratorImplC = ST4ObjectIteratorImplT<ST4FreeCodeMapperC>;

struct ST4FreeCodeFilteringT {
    using MapperT = ST4FreeCodeMapperC;
    using PositioningFilterT = FreeCodeApplicationFilterC;
    using FilterListT = FilterListC<FreeCodeC, FT_FreeCodeList>;
    // Creator application and time stamp.
    [[nodiscard]] static ST4PositioningT positioning(const FreeCodeApplicationFilterC& /*filter*/)
    {
        return {2, ST4_KEY_FREECODE_APPL_TIME, ST4_COMP_GREATER_EQUAL};
    }
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FreeCodeExtentImpl";

    // The application's lowest time stamp, or past its highest.
    static void aimProbe(FreeCodeC& probe, const FreeCodeApplicationFilterC& filter, bool last);
};

using ST4FreeCodeFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4FreeCodeFilteringT>;

// More orders than the second.
struct ST4FreeCodeFamilyT : ST4RestFilteredFamilyT<ST4FreeCodeFilteringT, ST4_KEY_FREECODE_TIME> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
};

using ST4FreeCodeExtentImplC = ST4FamilyExtentImplT<ST4FreeCodeFamilyT>;

}  // namespace ODM
