/*
 * Translates a technical-point sort key into the record index giving that order; 0 and unknown
 * keys use the point number.
 */
#include "ODB/Odb_Dbs/ODM_ST4TechPointExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4TechPointFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_POINT_ID;
    case 2: return ST4_KEY_POINT_TIME;
    case 3: return ST4_KEY_APPL_TIME;
    case c_spatialSortKey: return ST4_KEY_AREA;
    default: return ST4_KEY_POINT_NUMBER;
    }
}

}  // namespace ODM
