/*
 * Supplies the target point view with its name and its attributes, each tied by a macro to one of
 * the class's keys. Those keys share a prefix with the set-up results but none of them coincide.
 */
#include "Api/ODM_DbSetupPointResultAccessor.h"

#include "Api/ODM_DbAccessorAttributes.h"

namespace ODM {

const char* DbSetupPointResultAccessorC::GetAccessorName() const
{
    return "SetupTargetResults";
}

// The distance and coordinate deltas use the length macro, not the plain number one. Both flags
// pass true, so an absent flag clears the caller's buffer.
ODM_ACCESSOR_ANGLE(DbSetupPointResultAccessorC, DeltaAzimuth, c_szKEY_TARGET_DELTA_AZIMUTH)
ODM_ACCESSOR_LENGTH(DbSetupPointResultAccessorC, DeltaHorizDist, c_szKEY_TARGET_DELTA_HORIZ_DIST)
ODM_ACCESSOR_LENGTH(DbSetupPointResultAccessorC, DeltaSlopeDist, c_szKEY_TARGET_DELTA_SLOPE_DIST)
ODM_ACCESSOR_LENGTH(DbSetupPointResultAccessorC, DeltaEast, c_szKEY_TARGET_DELTA_EAST)
ODM_ACCESSOR_LENGTH(DbSetupPointResultAccessorC, DeltaNorth, c_szKEY_TARGET_DELTA_NORTH)
ODM_ACCESSOR_LENGTH(DbSetupPointResultAccessorC, DeltaHeight, c_szKEY_TARGET_DELTA_HEIGHT)
ODM_ACCESSOR_TEXT(DbSetupPointResultAccessorC, UseFlag, c_szKEY_TARGET_USE_FLAG, true)
ODM_ACCESSOR_TEXT(DbSetupPointResultAccessorC, ErrorFlag, c_szKEY_TARGET_ERROR_FLAG, true)
ODM_ACCESSOR_POINT(DbSetupPointResultAccessorC, TargetSourceRef, c_szKEY_TARGET_SOURCE_REF)

}  // namespace ODM
