/*
 * Maps a code instance sort key to its record key; 0 and unknown sort keys give unique id order.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4CodeInstanceFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_CODEINST_DESCR;
    case CodeInstanceC::c_ownerSortKey: return ST4_KEY_CODEINST_OWNER;
    case 3: return ST4_KEY_CODEINST_EDIT_TIME;
    default: return ST4_KEY_CODEINST_NUMBER;
    }
}

}  // namespace ODM
