/*
 * Connects parameter blocks with their handles: GetApiBase picks the handle class that fits a
 * block's kind, and the hybrid accessors turn stored references into reference handles and back.
 * The hybrid accessors are defined here because returning a DbTransformationRefC by value needs
 * its complete type, which the header only declares.
 */
#include "Api/ODM_DbTransformationParam.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTransformationRef.h"

namespace ODM {

API::BaseC* TransformationParamC::GetApiBase() const
{
    // No default label, so a compiler can warn about a kind added without a case; such a kind
    // would reach the base's answer below.
    switch (getTransformationKind()) {
    case TRF_Undefined: return lazyApiBase<DbUndefinedTrfParamC>();
    case TRF_Helmert3d: return lazyApiBase<DbHelmert3dTrfParamC>();
    case TRF_Helmert2d: return lazyApiBase<DbHelmert2dTrfParamC>();
    case TRF_Affine2d: return lazyApiBase<DbAffine2dTrfParamC>();
    case TRF_Approx1d: return lazyApiBase<DbApprox1dTrfParamC>();
    case TRF_Hybrid3d: return lazyApiBase<DbHybrid3dTrfParamC>();
    case TRF_AffineCol3d: return lazyApiBase<DbAffineCol3dTrfParamC>();
    }
    // Blocks are made only of the kinds above.
    return API::ImplObjectC::GetApiBase();
}

DbTransformationRefC DbHybrid3dTrfParamC::GetLocationTransformation() const
{
    return refHandleOf<DbTransformationRefC>(GetImpl()->getLocationTransformation());
}

void DbHybrid3dTrfParamC::SetLocationTransformation(const DbTransformationRefC& transformation)
{
    GetImpl()->setLocationTransformation(transformation.GetReference());
}

DbTransformationRefC DbHybrid3dTrfParamC::GetHeightTransformation() const
{
    return refHandleOf<DbTransformationRefC>(GetImpl()->getHeightTransformation());
}

void DbHybrid3dTrfParamC::SetHeightTransformation(const DbTransformationRefC& transformation)
{
    GetImpl()->setHeightTransformation(transformation.GetReference());
}

}  // namespace ODM
